#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// The real `zeltar-webapp` executable for client tests: seeded with the demo (accounts
/// student1/student1234 and teacher1/teacher1234, two exams), on SQLite in a folder of its own,
/// serving on 127.0.0.1. It can be stopped and started again on the same port and database, so a
/// test can take the server away and bring it back.
class WebAppProcess
{
public:
    WebAppProcess();
    ~WebAppProcess();
    WebAppProcess(const WebAppProcess&) = delete;
    WebAppProcess& operator=(const WebAppProcess&) = delete;

    /// Seeds the demo once, then serves; false with errorString() when it did not start.
    bool start();
    /// Stops the server and waits for it to end; the database and port are kept.
    void stop();
    bool isRunning() const { return process_.state() == QProcess::Running; }

    /// "http://127.0.0.1:PORT/webapp/", as the client's server base.
    QString serverBase() const;
    int port() const { return port_; }
    /// The SQLite file holding accounts, exams and score records.
    QString databasePath() const { return folder_.filePath(QStringLiteral("zeltar-webapp.db")); }
    QString dataFolder() const { return folder_.filePath(QStringLiteral("data")); }
    QString errorString() const { return error_; }
    /// The request log the server wrote so far (one line per request).
    QString requestLog();

    /// A port on 127.0.0.1 that nothing listens on at the moment of asking.
    static int freePort();

private:
    bool seedDemo();
    bool waitUntilServing();

    QTemporaryDir folder_;
    QProcess process_;
    QString error_;
    QByteArray log_;
    int port_ = 0;
    bool seeded_ = false;
};
