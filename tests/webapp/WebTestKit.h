#pragma once

#include "WebApp.h"
#include "http/WebServer.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <httplib.h>

#include <memory>
#include <optional>

/// Helpers shared by the server's tests: a real server on 127.0.0.1 over a fresh database, and
/// the client side of the protocol (code page 949 forms, session cookies, packages).
namespace webtest {

/// The PostgreSQL address for tests, empty when none is configured.
QString PostgresTestUrl();

/// The PostgreSQL test address with a schema of its own (made on first connect), so parallel tests
/// never see each other's rows; empty when none is configured. The schema's name goes to *schema.
QString PostgresTestUrlWithNewSchema(QString* schema);

/// Drops a schema a test made, with everything in it.
void DropPostgresSchema(const QString& schema);

/// Text as code page 949 bytes, and back.
std::string Cp(const QString& text);
QString FromCp(const std::string& bytes);

/// A form of text fields, values encoded as code page 949.
httplib::MultipartFormDataItems Form(const QList<std::pair<QString, QString>>& fields);

/// A score record post as the client builds it, for the given marks ("O"/"X") of one-choice
/// questions answered "1"; the counts and percentage follow from the marks.
QList<std::pair<QString, QString>> ScoreFields(const QString& userId, const QString& guid, const QStringList& marks,
                                               const QString& title = QStringLiteral("중간고사"));

/// A valid package (encrypted with the password) with one page, for uploads.
QByteArray MakePackage(const QString& guid, const QString& title, const QString& password);

/// A server on a fresh database of one backend ("sqlite" or "postgresql") with its own data
/// folder, serving on a free port of 127.0.0.1 in this process.
class TestServer
{
public:
    /// Empty with the reason filled when the backend is not available.
    static std::unique_ptr<TestServer> start(const QString& backend, QString* why,
                                             webapp::WebServer::Options options = {});
    /// A server over a database and data folder that already exist (filled by a command, say);
    /// they are left in place when the server ends.
    static std::unique_ptr<TestServer> startOn(const QString& databaseUrl, const QString& dataFolder, QString* why);
    ~TestServer();

    webapp::WebApp& app() { return *app_; }
    int port() const { return port_; }
    QString databaseUrl() const { return databaseUrl_; }
    QString dataFolder() const { return dataFolder_; }
    std::unique_ptr<httplib::Client> client() const;
    QStringList logLines() const;

    /// Adds an account straight through the rules; fails the test on error.
    webapp::UserRecord addUser(const QString& id, const QString& password, const QString& level, const QString& group,
                               const QString& name = QStringLiteral("홍길동"));
    /// Logs in over HTTP and returns the Cookie header value, empty on failure.
    std::string login(const QString& id, const QString& password);

private:
    TestServer() = default;
    bool launch(webapp::WebServer::Options options, QString* why);

    QTemporaryDir folder_;
    QString databaseUrl_;
    QString dataFolder_;
    QString schema_;
    std::unique_ptr<webapp::WebApp> app_;
    std::unique_ptr<webapp::WebServer> server_;
    int port_ = 0;
    mutable QMutex logMutex_;
    QStringList log_;
};

/// The global rows every server test runs on: "sqlite", and "postgresql" (which skips without a
/// configured database). Call from initTestCase_data().
void AddBackendRows();

/// A server on the backend of the current global row; empty with the reason filled when that
/// backend is not available.
std::unique_ptr<TestServer> StartOnCurrentBackend(QString* why, webapp::WebServer::Options options = {});

/// Headers carrying a session cookie.
httplib::Headers WithCookie(const std::string& cookie);

} // namespace webtest
