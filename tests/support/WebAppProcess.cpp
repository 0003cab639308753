/*
 * Runs the web application executable as a child process for client tests. start seeds a demo
 * database once through a separate "demo" run, picks a free loopback port the first time, launches
 * "serve" and waits until standard output reports that it is serving. stop terminates the server,
 * killing it if needed, and keeps the port and the seeded flag, so a later start serves on the
 * same port and database.
 */
#include "WebAppProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>

namespace {

// The same limit bounds both the demo run and the wait for the server to start.
constexpr int kStartSeconds = 30;

QString program()
{
    return QStringLiteral(ZELTAR_WEBAPP_BINARY);
}

} // namespace

WebAppProcess::WebAppProcess()
{
    // Standard output carries the startup line and standard error carries the request log, so the
    // two are read separately.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
}

WebAppProcess::~WebAppProcess()
{
    stop();
}

int WebAppProcess::freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose any free port, and 0 is returned if listening fails; the probe
    // closes on return, so the port is free only at that moment.
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return probe.serverPort();
}

bool WebAppProcess::seedDemo()
{
    QProcess demo;
    demo.start(program(), {QStringLiteral("demo"), QStringLiteral("--db"), QStringLiteral("sqlite:") + databasePath(),
                           QStringLiteral("--data"), dataFolder()});
    if (!demo.waitForFinished(kStartSeconds * 1000) || demo.exitStatus() != QProcess::NormalExit ||
        demo.exitCode() != 0) {
        error_ = QStringLiteral("zeltar-webapp demo failed: ") + QString::fromUtf8(demo.readAllStandardError());
        return false;
    }
    // The flag is set only after a successful run, so a failed seeding is tried again on the next
    // start.
    seeded_ = true;
    return true;
}

bool WebAppProcess::start()
{
    if (isRunning()) {
        return true;
    }
    if (!folder_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    if (!seeded_ && !seedDemo()) {
        return false;
    }
    // The port is chosen once and kept, so the client's server base still works after a stop and
    // restart.
    if (port_ == 0) {
        port_ = freePort();
    }
    process_.start(program(), {QStringLiteral("serve"), QStringLiteral("--listen"),
                               QStringLiteral("127.0.0.1:%1").arg(port_), QStringLiteral("--db"),
                               QStringLiteral("sqlite:") + databasePath(), QStringLiteral("--data"), dataFolder()});
    return waitUntilServing();
}

bool WebAppProcess::waitUntilServing()
{
    QDeadlineTimer deadline(qint64{kStartSeconds} * 1000);
    QByteArray output;
    while (!deadline.hasExpired()) {
        // Each pass waits up to 100 ms for output; the loop ends early if the process has exited.
        if (!process_.waitForReadyRead(100) && process_.state() != QProcess::Running) {
            break;
        }
        // Output accumulates because the startup line may arrive split across several reads.
        output += process_.readAllStandardOutput();
        if (output.contains("serving http://")) {
            return true;
        }
    }
    error_ = QStringLiteral("zeltar-webapp did not start: ") + QString::fromUtf8(output) +
             QString::fromUtf8(process_.readAllStandardError());
    // Stopping here keeps a server that never reported itself from running on.
    stop();
    return false;
}

void WebAppProcess::stop()
{
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.terminate(); // the server stops cleanly on SIGTERM
    // After ten seconds without exiting the process is killed, and the wait then lasts up to five
    // more seconds.
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString WebAppProcess::serverBase() const
{
    return QStringLiteral("http://127.0.0.1:%1/webapp/").arg(port_);
}

QString WebAppProcess::requestLog()
{
    // Reading standard error consumes it, so each call adds the new text to log_ and returns
    // everything collected so far.
    log_ += process_.readAllStandardError();
    return QString::fromUtf8(log_);
}
