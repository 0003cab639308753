/*
 * Runs a loopback HTTP server inside a test's event loop. The constructor listens on a free port.
 * accept gives each new socket its own buffer. parse cuts complete requests off that buffer using
 * the blank line and Content-Length. respond records each request, asks the handler for a
 * CannedResponse and writes it. RecordedRequest and CannedResponse are the values passed between
 * the server and the test, and ParseMultipart lets a test split a recorded form body into named
 * FormPart values.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests: it records every request whole, bytes and all,
// and answers as the test says, including not at all. Connections are kept alive, as a client
// that finds its connection closed under it may send a request twice.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <utility>

// One request as parse fills it; a header sent more than once keeps only its last value, because
// QMap::insert replaces the earlier one.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target;                    ///< path and query, exactly as sent
    QMap<QByteArray, QByteArray> headers; ///< names in lower case
    QByteArray body;

    // Lowers the asked name so it matches the lower-case keys parse stores; a missing header
    // yields an empty array.
    QByteArray header(const char* name) const { return headers.value(QByteArray(name).toLower()); }
};

// What respond writes for one request; with no headers added, the reply carries only the status
// line and a Content-Length computed from body.
struct CannedResponse
{
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool silent = false; ///< read the request, never answer

    static CannedResponse text(const QByteArray& body, int status = 200)
    {
        CannedResponse response;
        response.status = status;
        response.body = body;
        return response;
    }
    // A 302 with an empty body; respond still appends Content-Length: 0 after the Location header.
    static CannedResponse redirect(const QByteArray& location)
    {
        CannedResponse response;
        response.status = 302;
        response.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
        return response;
    }
    // Makes respond record the request yet write nothing, so the client waits on an open
    // connection until its own timeout ends the attempt.
    static CannedResponse never()
    {
        CannedResponse response;
        response.silent = true;
        return response;
    }
};

/// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray headers;
    QByteArray name;
    QByteArray body;
};

/// Splits a multipart/form-data body at the boundary its Content-Type names.
inline QList<FormPart> ParseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    // Everything after boundary= to the end, trimmed, is taken as the boundary; with no boundary=
    // the result is an empty list.
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) {
        return {};
    }
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    // A quoted boundary keeps only the text between the first pair of quotes, e.g. boundary="ab"
    // gives ab.
    if (boundary.startsWith('"')) {
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    }
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    // Each part runs from just after a delimiter line to the CRLF before the next delimiter; a
    // delimiter directly followed by -- is the closing one and ends the loop.
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--") {
            break;
        }
        // With no later delimiter, the trailing text is dropped instead of being returned as a
        // part.
        const qsizetype next = body.indexOf("\r\n" + delimiter, from);
        if (next < 0) {
            break;
        }
        // Skips the CRLF that ends the delimiter line; e.g. a delimiter of size 6 found at 0 puts
        // from at 6, and the chunk starts at 8.
        const QByteArray chunk = body.mid(from + 2, next - from - 2);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        FormPart part;
        part.headers = chunk.left(split);
        part.body = chunk.mid(split + 4);
        // The name is the text between name=" and the next quote, so name="uid" gives uid; a part
        // without name= keeps an empty name.
        const qsizetype nameAt = part.headers.indexOf("name=\"");
        if (nameAt >= 0) {
            part.name = part.headers.mid(nameAt + 6, part.headers.indexOf('"', nameAt + 6) - nameAt - 6);
        }
        parts.append(part);
        // Resumes at the delimiter just found, past only its leading CRLF, so the next pass adds
        // the delimiter size again.
        from = next + 2;
    }
    return parts;
}

// The sockets accept takes are children of server_, so destroying this object also destroys every
// open connection and the lambdas that capture this.
class LocalHttpServer
{
public:
    using Handler = std::function<CannedResponse(const RecordedRequest&)>;

    // Port 0 lets the system pick a free port, read back with port(); isListening() reports
    // whether listen succeeded.
    LocalHttpServer() : server_(std::make_unique<QTcpServer>())
    {
        server_->listen(QHostAddress::LocalHost, 0);
        // One newConnection may stand for several queued sockets, which is why accept drains them
        // in a loop.
        QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] { accept(); });
    }

    bool isListening() const { return server_->isListening(); }
    quint16 port() const { return server_->serverPort(); }
    /// "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString& path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Replaces any earlier handler with one that returns a copy of response for every request.
    void answerAlways(const CannedResponse& response)
    {
        handler_ = [response](const RecordedRequest&) {
            return response;
        };
    }

    // Every request parse completed, in arrival order across all connections, silent ones
    // included.
    const QList<RecordedRequest>& requests() const { return requests_; }

    /// A port on 127.0.0.1 where nothing listens, so a connection there is refused.
    static quint16 closedPort()
    {
        // Binds a free port and releases it at once, so connecting there is refused until some
        // other socket takes the port.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    void accept()
    {
        // Each socket gets its own buffer, held by its lambda, so bytes from different connections
        // never mix and the buffer lives as long as the connection.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                RecordedRequest request;
                // One read may hold several pipelined requests or only part of one; the loop
                // answers each complete request and keeps an incomplete tail for the next
                // readyRead.
                while (const qsizetype used = parse(*buffer, request)) {
                    buffer->remove(0, used);
                    respond(socket, request);
                }
            });
            // The socket deletes itself once the client disconnects; the server itself never
            // closes a connection, which keeps it alive across requests.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // The length of the first complete request in the data, or 0 while it is incomplete.
    static qsizetype parse(const QByteArray& data, RecordedRequest& request)
    {
        // Resets request so fields from an earlier call on the same object never carry over.
        request = RecordedRequest{};
        const qsizetype headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return 0;
        }
        const QList<QByteArray> lines = data.left(headerEnd).split('\n');
        // "POST /webapp/login.php HTTP/1.1" gives method POST and target /webapp/login.php.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            // colon > 0 skips lines with no colon and lines with an empty name.
            if (colon > 0) {
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
            }
        }
        // A missing or non-numeric Content-Length reads as 0, so such a request ends at its blank
        // line.
        const qsizetype length = request.header("content-length").toLongLong();
        // Example: with the blank line found at 100 and a Content-Length of 10, at least 114 bytes
        // are needed; with only 110, parse returns 0 and waits for more.
        if (data.size() - headerEnd - 4 < length) {
            return 0;
        }
        request.body = data.mid(headerEnd + 4, length);
        // Returns the bytes consumed so the caller removes exactly this request and keeps any
        // request after it.
        return headerEnd + 4 + length;
    }

    void respond(QTcpSocket* socket, const RecordedRequest& request)
    {
        // Recorded before the handler runs, so a silent reply still counts in requests().
        requests_.append(request);
        // Without a handler, every request gets status 200 with the body OK.
        const CannedResponse response = handler_ ? handler_(request) : CannedResponse::text("OK");
        if (response.silent) {
            return;
        }
        // The reason phrase is the same word for every status.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Canned\r\n";
        for (const auto& [name, value] : response.headers) {
            out += name + ": " + value + "\r\n";
        }
        // Written on every answered request, after the canned headers, so the client can find
        // where the body ends on a connection that stays open.
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        out += response.body;
        socket->write(out);
    }

    std::unique_ptr<QTcpServer> server_;
    Handler handler_;
    QList<RecordedRequest> requests_;
};
