#include "WebServer.h"

#include "http/FormBody.h"
#include "http/Routes.h"
#include "pages/PageLayout.h"

#include <QDateTime>

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>

namespace webapp {

namespace {

thread_local std::chrono::steady_clock::time_point requestStart;
thread_local bool requestStarted = false;

/// The path as it can be logged: printable ASCII, everything else escaped, so no request can
/// forge or break a log line.
QString loggablePath(const std::string& path)
{
    QString out;
    for (const unsigned char c : path.substr(0, 300)) {
        if (c > 0x20 && c < 0x7f && c != '%') {
            out += QLatin1Char(static_cast<char>(c));
        } else {
            out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

void logToStderr(const QString& line)
{
    static std::mutex mutex;
    const QByteArray bytes = line.toUtf8();
    const std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

bool hasBody(const httplib::Request& request)
{
    return request.has_header("Content-Length") || request.has_header("Transfer-Encoding");
}

// A body over its limit by no more than this is read and thrown away, so the client gets the
// refusal; a larger one is refused at once and the connection dropped.
constexpr size_t kDrainAllowance = size_t(16) << 20;

/// Why a request's body is refused before it is read, or nothing. The limit is that of the route;
/// with allowance, bodies a little over it pass on to be read, refused after.
std::optional<std::pair<int, QString>> bodyRefusal(const httplib::Request& request, size_t maxBody, size_t maxPackage,
                                                   size_t allowance)
{
    if (!hasBody(request)) {
        return std::nullopt;
    }
    const bool isUpload = request.path == "/webapp/up.php";
    // Our form posts read their bodies as a stream; any other request's body would land in memory.
    static const std::set<std::string> streamed = {"/webapp/login.php", "/webapp/scorewrite.php",
                                                   "/webapp/up.php",    "/webapp/teacher.php",
                                                   "/webapp/ping",      "/Join/join2-2.php"};
    const bool streams = request.method == "POST" && streamed.contains(request.path);
    // A streamed form may come in chunks; anything else must say its length first.
    if (!streams && !request.has_header("Content-Length")) {
        return std::pair(411, QStringLiteral("<ERR>a Content-Length is required"));
    }
    const std::string declared = request.get_header_value("Content-Length");
    if (declared.empty()) {
        return std::nullopt;
    }
    const size_t limit = isUpload ? maxPackage : maxBody;
    const size_t tolerated = streams ? limit + allowance : limit;
    bool ok = false;
    const qulonglong length = QByteArray::fromStdString(declared).toULongLong(&ok);
    if (!ok || length > tolerated) {
        return std::pair(413, QStringLiteral("<ERR>the request body may hold at most %1 bytes").arg(limit));
    }
    return std::nullopt;
}

/// Sends the reply's body and then ends the connection. cpp-httplib 0.11 keeps a connection open
/// after any reply, even one sent before the request's body was read; the rest of that body would
/// then be parsed as the next request. A content provider that reports failure once the whole body
/// is written is the one way it offers to close.
void closeAfterReply(httplib::Response& response)
{
    if (response.content_provider_) {
        return;
    }
    auto body = std::make_shared<std::string>(std::move(response.body));
    response.body.clear();
    if (body->empty()) {
        body->push_back('\n');
    }
    const std::string type =
        response.has_header("Content-Type") ? response.get_header_value("Content-Type") : std::string("text/plain");
    response.headers.erase("Content-Type");
    response.headers.erase("Content-Length");
    response.set_header("Connection", "close");
    response.set_content_provider(body->size(), type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
        sink.write(body->data() + offset, length);
        return false;
    });
}

} // namespace

WebServer::WebServer(WebApp& app, Options options) : app_(app), options_(std::move(options))
{
    if (!options_.log) {
        options_.log = logToStderr;
    }
    server_ = std::make_unique<httplib::Server>();
    context_ = std::make_unique<RouteContext>(RouteContext{app_, options_.log, options_.maxBodyBytes});
    install();
}

WebServer::~WebServer()
{
    stop();
}

void WebServer::install()
{
    httplib::Server& server = *server_;
    const int threads = std::max(2, options_.threads);
    server.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    server.set_payload_max_length(options_.maxPackageBytes + kDrainAllowance);
    server.set_keep_alive_max_count(1000);
    // The library listens with a backlog of 5, which drops connections when a class submits at once;
    // keep the listening socket so bind() can raise it.
    server.set_socket_options([this](int socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = socket;
    });

    const size_t maxBody = options_.maxBodyBytes;
    const size_t maxPackage = options_.maxPackageBytes;
    // A client that asks first is refused before it sends a body at all.
    server.set_expect_100_continue_handler(
        [maxBody, maxPackage](const httplib::Request& request, httplib::Response& response) {
            if (const auto refusal = bodyRefusal(request, maxBody, maxPackage, 0)) {
                ReplyText(response, refusal->first, refusal->second);
                return refusal->first;
            }
            return 100;
        });
    server.set_pre_routing_handler([maxBody, maxPackage](const httplib::Request& request, httplib::Response& response) {
        requestStart = std::chrono::steady_clock::now();
        requestStarted = true;
        if (const auto refusal = bodyRefusal(request, maxBody, maxPackage, kDrainAllowance)) {
            ReplyText(response, refusal->first, refusal->second);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const auto log = options_.log;
    server.set_logger([log](const httplib::Request& request, const httplib::Response& response) {
        double ms = 0;
        if (requestStarted) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart).count();
            requestStarted = false;
        }
        log(QStringLiteral("%1 %2 %3 %4 %5ms")
                .arg(QDateTime::currentDateTime().toString(Qt::ISODate), QString::fromStdString(request.method),
                     loggablePath(request.path))
                .arg(response.status)
                .arg(ms, 0, 'f', 1));
    });

    server.set_exception_handler(
        [log](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
            QString what = QStringLiteral("unknown exception");
            try {
                std::rethrow_exception(std::move(failure));
            } catch (const std::exception& e) {
                what = QString::fromLocal8Bit(e.what());
            } catch (...) {
            }
            log(QStringLiteral("internal error: ") + what);
            ReplyText(response, 500, QStringLiteral("<ERR>internal error"));
        });

    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty() && !response.content_provider_) {
                if (response.status == 404) {
                    ReplyPage(response, 404,
                              RenderMessagePage(QStringLiteral("찾을 수 없음"), QStringLiteral("없는 주소입니다.")));
                } else {
                    ReplyText(response, response.status,
                              response.status == 400
                                  ? QStringLiteral("<ERR>malformed request")
                                  : QStringLiteral("<ERR>request refused (HTTP %1)").arg(response.status));
                }
            }
            // After a refusal the request's body may be partly unread; a fresh connection is safer.
            closeAfterReply(response);
            return httplib::Server::HandlerResponse::Handled;
        }));

    // A health check, and the baseline the benchmark measures the score path against.
    server.Get(R"(/webapp/ping)", [](const httplib::Request&, httplib::Response& response) {
        ReplyText(response, 200, QStringLiteral("pong"));
    });
    // The posted form is read like any other, so a benchmark against it measures only the rest.
    server.Post(R"(/webapp/ping)", [this](const httplib::Request& request, httplib::Response& response,
                                          const httplib::ContentReader& reader) {
        if (ReadSmallForm(*context_, request, reader, response, false)) {
            ReplyText(response, 200, QStringLiteral("pong"));
        }
    });
    server.Get(R"(/(webapp/?)?)", [](const httplib::Request&, httplib::Response& response) {
        Html body;
        body.markup(QStringLiteral("<h1>ZELTAR EXAM 서버</h1><ul><li><a href=\"/webapp/teacher.php\">선생님 페이지</a>"
                                   "</li><li><a href=\"/Join/join2-2.php\">회원 가입</a></li></ul>"));
        ReplyPage(response, 200, RenderPage(QStringLiteral("ZELTAR EXAM"), body));
    });

    AddAccountRoutes(server, *context_);
    AddCatalogueRoutes(server, *context_);
    AddUploadRoute(server, *context_, options_.maxPackageBytes);
    AddScoreRoutes(server, *context_);
    AddTeacherRoutes(server, *context_);
}

Result<int> WebServer::bind(const QString& host, int port)
{
    const std::string address = host.toStdString();
    int bound = port;
    if (port == 0) {
        bound = server_->bind_to_any_port(address);
        if (bound <= 0) {
            return Result<int>::failure(QStringLiteral("cannot listen on %1").arg(host));
        }
    } else if (!server_->bind_to_port(address, port)) {
        return Result<int>::failure(QStringLiteral("cannot listen on %1:%2").arg(host).arg(port));
    }
    // Listening again on a listening socket only changes its backlog.
    if (listenSocket_ >= 0) {
        ::listen(listenSocket_, SOMAXCONN);
    }
    return bound;
}

void WebServer::run()
{
    server_->listen_after_bind();
}

Result<int> WebServer::start(const QString& host, int port)
{
    Result<int> bound = bind(host, port);
    if (!bound) {
        return bound;
    }
    thread_ = std::thread([this] { run(); });
    for (int waited = 0; !server_->is_running() && waited < 10000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bound;
}

void WebServer::stop()
{
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace webapp
