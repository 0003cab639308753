#include "WebTestKit.h"

#include "app/Cp949.h"
#include "authoring/TestInfoWriter.h"
#include "package/PackageArchive.h"
#include "package/TestInfoReader.h"
#include "scoring/Scoring.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <QUuid>

namespace webtest {

QString PostgresTestUrl()
{
    return qEnvironmentVariable("ZELTAR_TEST_PG");
}

QString PostgresTestUrlWithNewSchema(QString* schema)
{
    const QString base = PostgresTestUrl();
    if (base.isEmpty()) {
        return {};
    }
    *schema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    // Adds the schema as a query parameter, using '&' when the base address already carries a
    // query and '?' otherwise.
    return base + (base.contains(u'?') ? QStringLiteral("&schema=") : QStringLiteral("?schema=")) + *schema;
}

void DropPostgresSchema(const QString& schema)
{
    const Result<webapp::DatabaseUrl> url = webapp::DatabaseUrl::parse(PostgresTestUrl());
    // Returns silently when the address cannot be parsed or no schema was made, as with SQLite
    // servers and startOn().
    if (!url || schema.isEmpty()) {
        return;
    }
    const QString name = QStringLiteral("drop-") + schema;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(url->host);
        db.setPort(url->port);
        db.setDatabaseName(url->database);
        db.setUserName(url->user);
        db.setPassword(url->password);
        if (db.open()) {
            QSqlQuery query(db);
            // Keeps PostgreSQL's notices about the cascaded drop out of the test output.
            query.exec(QStringLiteral("SET client_min_messages TO warning"));
            query.exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

std::string Cp(const QString& text)
{
    return Cp949::encode(text).toStdString();
}

QString FromCp(const std::string& bytes)
{
    return Cp949::decode(QByteArray::fromStdString(bytes));
}

httplib::MultipartFormDataItems Form(const QList<std::pair<QString, QString>>& fields)
{
    httplib::MultipartFormDataItems items;
    for (const auto& [name, value] : fields) {
        // Each field goes in as a plain text part with empty filename and content type, with both
        // name and value in code page 949.
        items.push_back({Cp(name), Cp(value), {}, {}});
    }
    return items;
}

QList<std::pair<QString, QString>> ScoreFields(const QString& userId, const QString& guid, const QStringList& marks,
                                               const QString& title)
{
    // For marks {"O","O","X"}: total 3, right 2, so "ca" is 2 and "na" is 1. "avrg" comes from
    // PercentRight(2, 3), the same function the application uses.
    const int total = static_cast<int>(marks.size());
    const int right = static_cast<int>(marks.count(QStringLiteral("O")));
    QList<std::pair<QString, QString>> fields = {{QStringLiteral("cmd"), QStringLiteral("run")},
                                                 {QStringLiteral("guid"), guid},
                                                 {QStringLiteral("title"), title},
                                                 {QStringLiteral("subject"), QStringLiteral("영어")},
                                                 {QStringLiteral("userid"), userId},
                                                 {QStringLiteral("academy"), QStringLiteral("제타학원")},
                                                 {QStringLiteral("avrg"), QString::number(PercentRight(right, total))},
                                                 {QStringLiteral("qtotal"), QString::number(total)},
                                                 {QStringLiteral("ca"), QString::number(right)},
                                                 {QStringLiteral("na"), QString::number(total - right)},
                                                 {QStringLiteral("st"), QStringLiteral("2024-03-05 09:00:00")},
                                                 {QStringLiteral("et"), QStringLiteral("2024-03-05 10:02:03")},
                                                 {QStringLiteral("qmaxno"), QString::number(total)},
                                                 {QStringLiteral("qnotype"), QStringLiteral("5")}};
    // Question numbers run from 1; every question is answered "1", and "SA" holds "1" for a right
    // mark and "2" for a wrong one.
    for (int i = 1; i <= total; ++i) {
        const bool isRight = marks.at(i - 1) == QLatin1String("O");
        fields.append({QStringLiteral("Q%1").arg(i), QStringLiteral("1")});
        fields.append({QStringLiteral("A%1").arg(i), QStringLiteral("1")});
        fields.append({QStringLiteral("SA%1").arg(i), isRight ? QStringLiteral("1") : QStringLiteral("2")});
        fields.append({QStringLiteral("OX%1").arg(i), marks.at(i - 1)});
    }
    return fields;
}

QByteArray MakePackage(const QString& guid, const QString& title, const QString& password)
{
    // Both temporary folders are deleted when the function returns, so the package bytes are read
    // into memory before that. Any failed step returns an empty QByteArray.
    const QTemporaryDir staging;
    PackageDraft draft;
    draft.guid = guid;
    draft.title = title;
    draft.subject = QStringLiteral("영어");
    draft.target = QStringLiteral("고2");
    draft.pages = {QStringLiteral("p1.png")};
    draft.questions = {{QStringLiteral("S"), QStringLiteral("3")}};
    QFile page(staging.filePath(QStringLiteral("p1.png")));
    if (!page.open(QIODevice::WriteOnly) || page.write("not really a picture, the server never looks") < 0) {
        return {};
    }
    page.close();
    if (!WriteTestInfoFile(draft, staging.filePath(QLatin1String(kTestInfoFileName)))) {
        return {};
    }
    const QTemporaryDir out;
    const QString packagePath = out.filePath(QStringLiteral("package.QTZ"));
    if (!PackageWriter::packFolder(staging.path(), packagePath, password)) {
        return {};
    }
    QFile package(packagePath);
    return package.open(QIODevice::ReadOnly) ? package.readAll() : QByteArray();
}

std::unique_ptr<TestServer> TestServer::start(const QString& backend, QString* why, webapp::WebServer::Options options)
{
    std::unique_ptr<TestServer> server(new TestServer());
    // A server with no temporary folder has nowhere to put its SQLite file or data folder, so it
    // gives up with a reason.
    if (!server->folder_.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return nullptr;
    }
    if (backend == QLatin1String("postgresql")) {
        server->databaseUrl_ = PostgresTestUrlWithNewSchema(&server->schema_);
        if (server->databaseUrl_.isEmpty()) {
            *why = QStringLiteral("ZELTAR_TEST_PG is not set");
            return nullptr;
        }
    } else {
        server->databaseUrl_ = QStringLiteral("sqlite:") + server->folder_.filePath(QStringLiteral("z.db"));
    }
    server->dataFolder_ = server->folder_.filePath(QStringLiteral("data"));
    // On failure launch() has already filled *why, and the partly built server is destroyed here.
    return server->launch(std::move(options), why) ? std::move(server) : nullptr;
}

std::unique_ptr<TestServer> TestServer::startOn(const QString& databaseUrl, const QString& dataFolder, QString* why)
{
    std::unique_ptr<TestServer> server(new TestServer());
    server->databaseUrl_ = databaseUrl;
    server->dataFolder_ = dataFolder;
    // The schema stays empty, so the destructor leaves the given database alone.
    return server->launch({}, why) ? std::move(server) : nullptr;
}

bool TestServer::launch(webapp::WebServer::Options options, QString* why)
{
    webapp::WebAppOptions appOptions;
    appOptions.databaseUrl = databaseUrl_;
    appOptions.dataFolder = dataFolder_;
    // The weakest hashing setting keeps the many logins in tests fast.
    appOptions.hashStrength = webapp::PasswordHasher::Strength::Minimal;
    appOptions.store.connections = 2;
    Result<std::unique_ptr<webapp::WebApp>> app = webapp::WebApp::open(appOptions);
    if (!app) {
        *why = app.error();
        return false;
    }
    app_ = std::move(app).value();
    TestServer* self = this;
    // Server threads may log at the same time, so each line is appended under the mutex that
    // logLines() also takes.
    options.log = [self](const QString& line) {
        const QMutexLocker lock(&self->logMutex_);
        self->log_.append(line);
    };
    // Only a thread count left at the Options default is raised to 16; a count set by the caller
    // is kept.
    if (options.threads == webapp::WebServer::Options().threads) {
        options.threads = 16;
    }
    server_ = std::make_unique<webapp::WebServer>(*app_, options);
    // Port 0 lets the system choose a free port, and start() reports the one it bound.
    Result<int> port = server_->start(QStringLiteral("127.0.0.1"), 0);
    if (!port) {
        *why = port.error();
        return false;
    }
    port_ = port.value();
    return true;
}

TestServer::~TestServer()
{
    // Stops serving before anything is freed; the server is reset before the app because it was
    // built on a reference to *app_.
    if (server_) {
        server_->stop();
    }
    server_.reset();
    app_.reset();
    DropPostgresSchema(schema_);
}

std::unique_ptr<httplib::Client> TestServer::client() const
{
    // Each call makes a new client on the current port, with 60-second read and write timeouts.
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_read_timeout(60, 0);
    client->set_write_timeout(60, 0);
    return client;
}

QStringList TestServer::logLines() const
{
    const QMutexLocker lock(&logMutex_);
    return log_;
}

webapp::UserRecord TestServer::addUser(const QString& id, const QString& password, const QString& level,
                                       const QString& group, const QString& name)
{
    webapp::NewAccount account{
        id, password, level, name, QStringLiteral("제타고"), QStringLiteral("2-1"), QStringLiteral("제타학원"), group};
    Result<webapp::UserRecord> user = app_->accounts().addAccount(account);
    if (!user) {
        // Records the failure against this file, then returns an empty record; the calling test
        // keeps running after it.
        QTest::qFail(qPrintable(user.error()), __FILE__, __LINE__);
        return {};
    }
    return user.value();
}

std::string TestServer::login(const QString& id, const QString& password)
{
    auto http = client();
    const httplib::Result reply = http->Post("/webapp/login.php", Form({{QStringLiteral("cmd"), QStringLiteral("-")},
                                                                        {QStringLiteral("uid"), id},
                                                                        {QStringLiteral("upwd"), password}}));
    // A missing reply, a status other than 200 or a missing Set-Cookie all count as a failed login
    // and give an empty string.
    if (!reply || reply->status != 200 || !reply->has_header("Set-Cookie")) {
        return {};
    }
    const std::string cookie = reply->get_header_value("Set-Cookie");
    // Keeps "name=value" before the first ';', the form WithCookie() sends back.
    return cookie.substr(0, cookie.find(';'));
}

httplib::Headers WithCookie(const std::string& cookie)
{
    return {{"Cookie", cookie}};
}

void AddBackendRows()
{
    // These are global rows, so every test function runs once per backend, and init() reads the
    // row through StartOnCurrentBackend.
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

std::unique_ptr<TestServer> StartOnCurrentBackend(QString* why, webapp::WebServer::Options options)
{
    // Reads the backend of the global row now running, so it must be called from within a test
    // function or init().
    QFETCH_GLOBAL(QString, backend);
    return TestServer::start(backend, why, options);
}

} // namespace webtest
