/*
 * Tests PackageDownload, which fetches a package through a ServerClient into a target path and
 * reports a Status through its finished signal. Some tests run against LocalHttpServer and others
 * against a small socket server that cuts replies short. They check that the bytes land intact
 * with the client's session cookie and download user agent. They also check that only a complete
 * download replaces an existing file, and that failures, or the download's destruction midway,
 * keep the earlier file and leave no extra file. Redirects must be followed, and an unwritable
 * target must fail before any request is sent. The arithmetic behind progressPosition's percentage
 * is tested separately.
 */
#include "LocalHttpServer.h"

#include "server/PackageDownload.h"
#include "server/ServerClient.h"
#include "server/SharedCookieJar.h"

#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Lets Status be held in a QVariant, so a QSignalSpy can record it and it can be read back with
// value<Status>().
Q_DECLARE_METATYPE(Status)

namespace {

constexpr int kWaitMs = 15000;

// A fixed pattern where byte i is i*7 mod 251; for example, byte 40 is 280 mod 251 = 29. A
// dropped, repeated or shifted chunk changes the bytes being compared.
QByteArray packageBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 % 251);
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file reads as "<missing>", so a comparison fails with visible text instead of
    // matching empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// The download's outcome; a failure "test: ..." when it never finished.
Status downloadInto(ServerClient& client, const QString& address, const QString& target,
                    QList<QList<QVariant>>* progress = nullptr)
{
    // The download lives on this stack frame, so it is destroyed when the helper returns;
    // everything needed is taken from the spies first.
    PackageDownload download(client);
    QSignalSpy finished(&download, &PackageDownload::finished);
    QSignalSpy moved(&download, &PackageDownload::progress);
    download.start(address, target);
    // The "test:" prefix separates a download that never ended from one that failed on its own;
    // failedDownloadKeepsTheEarlierFile relies on this.
    if (!finished.wait(kWaitMs)) {
        return Status::failure(QStringLiteral("test: no finished() signal"));
    }
    // Each recorded step is the signal's argument list, used as received then total.
    if (progress != nullptr) {
        *progress = moved;
    }
    return finished.takeFirst().at(0).value<Status>();
}

/// Answers every request with a declared length it never reaches, then closes the connection.
class CuttingServer
{
public:
    // Port 0 lets the system pick a free local port, which url() reads back.
    CuttingServer(qint64 declaredLength, QByteArray sent) : declared_(declaredLength), sent_(std::move(sent))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

private:
    void accept()
    {
        // Takes every pending connection, since several may be queued behind one newConnection
        // signal.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // A buffer for each socket gathers the request across readyRead calls until the blank
            // line that ends the headers arrives; nothing is answered before that.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                if (!request->contains("\r\n\r\n")) {
                    return;
                }
                // Content-Length announces declared_ bytes but only sent_ follow before the close,
                // so the client sees a truncated body: with 100000 declared and 4000 sent, 96000
                // are missing.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                              QByteArray::number(declared_) + "\r\n\r\n" + sent_);
                socket->disconnectFromHost();
            });
            // Each socket deletes itself once the peer has disconnected.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer server_;
    qint64 declared_;
    QByteArray sent_;
};

} // namespace

class TestNetPackageDownload : public QObject
{
    Q_OBJECT

private slots:
    // Registration is needed so that the spies can store Status values in QVariants.
    void initTestCase() { qRegisterMetaType<Status>(); }

    void completeDownloadLandsWithTheSessionAndAgent()
    {
        LocalHttpServer server;
        // 300 KiB, so the body arrives in many reads instead of one.
        const QByteArray package = packageBytes(300 * 1024);
        server.answerAlways(CannedResponse::text(package));
        ServerClient client;
        QNetworkCookie session("PHPSESSID", "s1");
        session.setPath(QStringLiteral("/"));
        // The session cookie is placed in the client's jar for the server's URL and must travel
        // with the download request.
        client.cookieJar()->setCookiesFromUrl({session}, QUrl(server.url()));
        QTemporaryDir home;
        // The Temp folder does not exist yet; the download has to create it.
        const QString target = home.filePath(QStringLiteral("Temp/국어.QTZ"));

        // The filename is already percent-encoded, and the server must see these bytes unchanged,
        // as checked below.
        const QString address =
            server.url(QStringLiteral("/webapp/download.php?uid=u01&id=7&filename=%B1%B9%BE%EE.QTZ"));
        const Status result = downloadInto(client, address, target);

        QVERIFY2(result.ok(), qPrintable(result.error()));
        QCOMPARE(readFile(target), package);
        // The folder holds only the finished file, so no temporary file remains.
        QCOMPARE(QDir(home.filePath(QStringLiteral("Temp"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("국어.QTZ")});
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/webapp/download.php?uid=u01&id=7&filename=%B1%B9%BE%EE.QTZ"));
        QCOMPARE(request.header("user-agent"),
                 QByteArray("Mozilla/6.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0"));
        QCOMPARE(request.header("cookie"), QByteArray("PHPSESSID=s1"));
    }

    void replacesAnEarlierFileOfTheSameName()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::text("new package"));
        ServerClient client;
        QTemporaryDir home;
        const QString target = home.filePath(QStringLiteral("exam.QTZ"));
        // The old content is longer than the new, so any leftover tail would show if the file were
        // overwritten in place.
        QVERIFY(writeFile(target, "an older and longer package"));
        const Status result = downloadInto(client, server.url(QStringLiteral("/exam.QTZ")), target);
        QVERIFY2(result.ok(), qPrintable(result.error()));
        QCOMPARE(readFile(target), QByteArray("new package"));
    }

    void failedDownloadKeepsTheEarlierFile_data()
    {
        // Four ways to fail: a truncated body, two HTTP error statuses, and a port that refuses
        // connections.
        QTest::addColumn<QString>("kind");
        QTest::newRow("cut off midway") << "cut";
        QTest::newRow("HTTP 404") << "404";
        QTest::newRow("HTTP 500") << "500";
        QTest::newRow("connection refused") << "refused";
    }
    void failedDownloadKeepsTheEarlierFile()
    {
        QFETCH(QString, kind);
        LocalHttpServer server;
        // The 500 row gets status 500 and every other row 404; the cut and refused rows never use
        // this server.
        server.answerAlways(
            CannedResponse::text("<html>no such package</html>", kind == QLatin1String("500") ? 500 : 404));
        // Announces 100000 bytes but sends 4000 before closing.
        CuttingServer cutting(100000, packageBytes(4000));
        QString address = server.url(QStringLiteral("/exam.QTZ"));
        if (kind == QLatin1String("cut")) {
            address = cutting.url(QStringLiteral("/exam.QTZ"));
        } else if (kind == QLatin1String("refused")) {
            address = QStringLiteral("http://127.0.0.1:%1/exam.QTZ").arg(LocalHttpServer::closedPort());
        }
        ServerClient client;
        QTemporaryDir home;
        const QString target = home.filePath(QStringLiteral("exam.QTZ"));
        QVERIFY(writeFile(target, "the good package"));

        const Status result = downloadInto(client, address, target);

        QVERIFY(!result.ok());
        // The failure must come from the download, not from the helper's timeout.
        QVERIFY(!result.error().startsWith(QLatin1String("test:")));
        QCOMPARE(readFile(target), QByteArray("the good package"));
        // Only the earlier file remains, with no partial file beside it.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("exam.QTZ")});
    }

    void cutOffDownloadLeavesNoFileWhenThereWasNone()
    {
        CuttingServer cutting(100000, packageBytes(4000));
        ServerClient client;
        QTemporaryDir home;
        const QString target = home.filePath(QStringLiteral("Temp/exam.QTZ"));
        const Status result = downloadInto(client, cutting.url(QStringLiteral("/exam.QTZ")), target);
        QVERIFY(!result.ok());
        // Temp may or may not have been created; either way it holds no file.
        QVERIFY(QDir(home.filePath(QStringLiteral("Temp"))).entryList(QDir::Files).isEmpty());
    }

    void redirectIsFollowed()
    {
        LocalHttpServer server;
        // Only the first address is redirected; every other request, including /files/7.bin, gets
        // the package text.
        server.setHandler([](const RecordedRequest& request) {
            return request.target == "/webapp/download.php?id=7&filename=a.QTZ"
                       ? CannedResponse::redirect("/files/7.bin")
                       : CannedResponse::text("package seven");
        });
        ServerClient client;
        QTemporaryDir home;
        const QString target = home.filePath(QStringLiteral("a.QTZ"));
        const Status result =
            downloadInto(client, server.url(QStringLiteral("/webapp/download.php?id=7&filename=a.QTZ")), target);
        QVERIFY2(result.ok(), qPrintable(result.error()));
        QCOMPARE(readFile(target), QByteArray("package seven"));
        // The original request and the redirected one.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(1).target, QByteArray("/files/7.bin"));
    }

    void unwritableTargetIsAnError()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::text("package"));
        ServerClient client;
        QTemporaryDir home;
        // "Temp" is a file here, so no folder of that name can be made.
        QVERIFY(writeFile(home.filePath(QStringLiteral("Temp")), "in the way"));
        const Status result =
            downloadInto(client, server.url(QStringLiteral("/a.QTZ")), home.filePath(QStringLiteral("Temp/a.QTZ")));
        QVERIFY(!result.ok());
        QVERIFY2(result.error().contains(QLatin1String("cannot write")), qPrintable(result.error()));
        // The write check happens before any request goes out.
        QVERIFY(server.requests().isEmpty());
    }

    void progressReachesTheWholeSize()
    {
        LocalHttpServer server;
        // 512 KiB, so the download reports several progress steps.
        const QByteArray package = packageBytes(512 * 1024);
        server.answerAlways(CannedResponse::text(package));
        ServerClient client;
        QTemporaryDir home;
        QList<QList<QVariant>> progress;
        const Status result = downloadInto(client, server.url(QStringLiteral("/a.QTZ")),
                                           home.filePath(QStringLiteral("a.QTZ")), &progress);
        QVERIFY2(result.ok(), qPrintable(result.error()));
        QVERIFY(!progress.isEmpty());
        // The received count must never go backwards from one step to the next.
        qint64 last = 0;
        for (const QList<QVariant>& step : progress) {
            QVERIFY(step.at(0).toLongLong() >= last);
            last = step.at(0).toLongLong();
        }
        // The last step reports the whole size as both received and total.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(package.size()));
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(package.size()));
    }

    void progressPosition_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("position");
        // Position is received*100/total, truncated: 50 of 200 gives 25, and 199 of 200 gives 99.
        QTest::newRow("start") << qint64(0) << qint64(200) << 0;
        QTest::newRow("quarter") << qint64(50) << qint64(200) << 25;
        QTest::newRow("truncated, not rounded") << qint64(199) << qint64(200) << 99;
        QTest::newRow("whole") << qint64(200) << qint64(200) << 100;
        // 3000000000*100 overflows 32 bits; in 64-bit arithmetic it divides by 4000000000 to give
        // 75.
        QTest::newRow("large file") << qint64(3000000000) << qint64(4000000000) << 75;
        // A total of -1 or 0 yields no position, which value_or turns into -1 in the table.
        QTest::newRow("unknown total (-1) keeps the bar") << qint64(500) << qint64(-1) << -1;
        QTest::newRow("zero total keeps the bar") << qint64(500) << qint64(0) << -1;
    }
    void progressPosition()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, position);
        const std::optional<int> computed = PackageDownload::progressPosition(received, total);
        QCOMPARE(computed.value_or(-1), position);
    }

    void droppedDownloadKeepsTheEarlierFile()
    {
        LocalHttpServer server;
        // The server never answers, so the download stays running until it is destroyed.
        server.answerAlways(CannedResponse::never());
        ServerClient client;
        QTemporaryDir home;
        const QString target = home.filePath(QStringLiteral("exam.QTZ"));
        QVERIFY(writeFile(target, "the good package"));
        {
            // Destroyed at the end of this scope while the transfer is still running.
            PackageDownload download(client);
            download.start(server.url(QStringLiteral("/exam.QTZ")), target);
            // Waits until the request has reached the server, so the destruction happens
            // mid-transfer.
            QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, kWaitMs);
            QVERIFY(download.isRunning());
        }
        // Destroying the download left the earlier file as it was and created no other file.
        QCOMPARE(readFile(target), QByteArray("the good package"));
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("exam.QTZ")});
    }
};

QTEST_GUILESS_MAIN(TestNetPackageDownload)

#include "TestNetPackageDownload.moc"
