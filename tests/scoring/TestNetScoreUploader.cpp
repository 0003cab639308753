/*
 * Runs ScoreUploader against a LocalHttpServer over real local HTTP, then checks the posted bytes,
 * the outbox files on disk and the log file. Each test builds a Rig, which sends the log into a
 * temporary folder and points the uploader's outbox there, before it starts a server.
 * Rig::sendAndWait hands one form to the uploader and waits for queueFinished. It then picks the
 * recordFinished outcome whose record matches the key that send returned. The cases cover a stored
 * record, four kinds of failure followed by a resend, the order of queued records, an unreachable
 * server, a damaged outbox file and an outbox that cannot be written.
 */
#include "../server/LocalHttpServer.h"

#include "app/Cp949.h"
#include "app/SharedHelpers.h"
#include "scoring/ScoreOutbox.h"
#include "scoring/ScoreUploadForm.h"
#include "scoring/ScoreUploader.h"
#include "server/ServerClient.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper bound for every signal wait. The failure cases shorten the client timeout to one second,
// so a passing run stays well below it.
constexpr int kWaitMs = 20000;
// The tests compare the User-Agent header byte for byte against this fixed browser-like value.
const QByteArray kUserAgent = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";

// Only userId and guid vary, so tests can tell records apart and sort them by user. The other
// values include non-ASCII text, which goes through ScoreUploadForm::encode.
EncodedFormFields formOf(const QString& userId, const QString& guid)
{
    return ScoreUploadForm::encode({{QStringLiteral("cmd"), QStringLiteral("run")},
                                    {QStringLiteral("guid"), guid},
                                    {QStringLiteral("title"), QStringLiteral("국어 듣기")},
                                    {QStringLiteral("userid"), userId},
                                    {QStringLiteral("academy"), QStringLiteral("하늘학원")},
                                    {QStringLiteral("A1"), QStringLiteral("서울")}});
}

// The posted form, field by field: each part's name and its bytes.
EncodedFormFields postedForm(const RecordedRequest& request)
{
    // Builds the same shape that formOf returns, so one QCOMPARE checks field order, names and
    // value bytes all at once.
    EncodedFormFields fields;
    // The multipart boundary comes from the request's content-type header, so a body that does not
    // match its header yields different fields.
    for (const FormPart& part : ParseMultipart(request.header("content-type"), request.body)) {
        fields.append({part.name, part.body});
    }
    return fields;
}

// Decodes the log as CP949 text. A missing log file gives an empty string, so contains() checks
// fail instead of erroring.
QString logText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Cp949::decode(file.readAll()) : QString();
}

} // namespace

class TestNetScoreUploader : public QObject
{
    Q_OBJECT

private:
    // Members are built in declaration order, so client exists before uploader{client} uses it.
    // They are destroyed in reverse, so the temporary folder is removed last.
    struct Rig
    {
        QTemporaryDir home;
        ServerClient client;
        ScoreUploader uploader{client};
        QString logPath;

        Rig()
        {
            // The log goes into the temporary folder, so each test reads only its own entries.
            logPath = home.filePath(QStringLiteral("zeltar.Log"));
            SetLogFilePath(logPath);
            // folderOf is given the home path with a trailing slash. The outbox tests show the
            // result lies under the Outbox folder inside home.
            uploader.setOutboxFolder(ScoreOutbox::folderOf(home.path() + u'/'));
        }
        // Resets the log path that the constructor set before the temporary folder is deleted.
        // Copying is disabled because each Rig owns that folder.
        ~Rig() { SetLogFilePath({}); }
        Rig(const Rig&) = delete;
        Rig& operator=(const Rig&) = delete;

        // A fresh ScoreOutbox on the same folder lists the files on disk, independent of the
        // uploader's own state.
        QStringList pending() const { return ScoreOutbox(ScoreOutbox::folderOf(home.path() + u'/')).pending(); }

        // Sends and waits for the queue to run empty; the outcome of the new record.
        ScoreUploadOutcome sendAndWait(const EncodedFormFields& form, const QString& userId)
        {
            // Both spies exist before send is called, so signals emitted during the call are not
            // missed.
            QSignalSpy outcomes(&uploader, &ScoreUploader::recordFinished);
            QSignalSpy done(&uploader, &ScoreUploader::queueFinished);
            const QString key = uploader.send(form, userId);
            // On timeout a default outcome is returned, and the caller's checks on it fail.
            if (!done.wait(kWaitMs)) {
                return {};
            }
            // The queue can also carry older outbox records, so only the outcome for this send's
            // key is returned. If none matches, a default outcome comes back.
            for (const QList<QVariant>& outcome : outcomes) {
                auto result = outcome.at(0).value<ScoreUploadOutcome>();
                if (result.record == key) {
                    return result;
                }
            }
            return {};
        }

        bool resendAndWait(const QString& userId)
        {
            QSignalSpy done(&uploader, &ScoreUploader::queueFinished);
            // When resend queues nothing, the wait is skipped and the result is false.
            return uploader.resend(userId) > 0 && done.wait(kWaitMs);
        }
    };

private slots:
    void storedRecordLeavesTheOutbox()
    {
        Rig rig;
        LocalHttpServer server;
        server.answerAlways(CannedResponse::text("<LID>1234</LID>"));
        const QString address = server.url(QStringLiteral("/webapp/scorewrite.php"));
        rig.uploader.setAddress(address);
        const EncodedFormFields form = formOf(QStringLiteral("u01"), QStringLiteral("G1_20260309080507"));

        const ScoreUploadOutcome outcome = rig.sendAndWait(form, QStringLiteral("u01"));
        QVERIFY(outcome.sent);
        QCOMPARE(outcome.recordId, QStringLiteral("1234"));
        // After a successful upload, no record file is left pending.
        QVERIFY(rig.pending().isEmpty());
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& request = server.requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/webapp/scorewrite.php"));
        QCOMPARE(request.header("user-agent"), kUserAgent);
        // The Referer header carries the upload address itself.
        QCOMPARE(request.header("referer"), address.toLatin1());
        QCOMPARE(postedForm(request), form);
        // Index 2 is the title. Its bytes are pinned to a fixed sequence, so any change in how the
        // title is encoded shows up here.
        QCOMPARE(postedForm(request).at(2).value, QByteArray("\xB1\xB9\xBE\xEE \xB5\xE8\xB1\xE2"));
        // The log must hold no error entry after a successful upload.
        QVERIFY(!logText(rig.logPath).contains(QStringLiteral("에러")));
    }

    // Failure codes: 0 posts to a port with no listener, 1 gets no reply, 2 gets a reply without
    // LID markers, 3 gets HTTP 500. The second column is the text that case adds to the log.
    void failedAttemptKeepsTheRecord_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no server") << 0 << QString();
        QTest::newRow("no answer in time") << 1 << QStringLiteral("no answer");
        QTest::newRow("reply without record id") << 2 << QStringLiteral("did not store");
        QTest::newRow("http 500") << 3 << QStringLiteral("went wrong");
    }

    void failedAttemptKeepsTheRecord()
    {
        QFETCH(int, failure);
        QFETCH(QString, logged);
        Rig rig;
        // One second, so the "never answers" server times out long before kWaitMs.
        rig.client.setRequestTimeoutSeconds(1);
        LocalHttpServer failing;
        switch (failure) {
        case 1:
            failing.answerAlways(CannedResponse::never());
            break;
        case 2:
            failing.answerAlways(CannedResponse::text("<OK>"));
            break;
        case 3:
            failing.answerAlways(CannedResponse::text("something went wrong", 500));
            break;
        default:
            break;
        }
        const QString path = QStringLiteral("/webapp/scorewrite.php");
        rig.uploader.setAddress(
            failure == 0 ? QStringLiteral("http://127.0.0.1:%1%2").arg(LocalHttpServer::closedPort()).arg(path)
                         : failing.url(path));
        const EncodedFormFields form = formOf(QStringLiteral("u01"), QStringLiteral("G1_20260309080507"));

        const ScoreUploadOutcome outcome = rig.sendAndWait(form, QStringLiteral("u01"));
        // A failed upload still produces a record key, reports the form as not sent but kept, and
        // leaves exactly one file pending.
        QVERIFY(!outcome.record.isEmpty());
        QVERIFY(!outcome.sent);
        QVERIFY(outcome.kept);
        QCOMPARE(rig.pending().size(), 1);
        const QString log = logText(rig.logPath);
        QVERIFY2(log.contains(QStringLiteral(" -  * 성적 기록중 에러 발생 : ")), qPrintable(log));
        QVERIFY2(log.contains(logged), qPrintable(log));

        // The next attempt posts the very same bytes, once, and empties the outbox.
        LocalHttpServer working;
        // A working server with a new id empties the outbox on the next resend.
        working.answerAlways(CannedResponse::text("<LID>7</LID>"));
        rig.uploader.setAddress(working.url(path));
        QVERIFY(rig.resendAndWait(QStringLiteral("u01")));
        // Exactly one request shows the kept record was posted once, not repeated.
        QCOMPARE(working.requests().size(), 1);
        QCOMPARE(postedForm(working.requests().at(0)), form);
        if (failure != 0) {
            QCOMPARE(postedForm(failing.requests().at(0)), form);
        }
        QVERIFY(rig.pending().isEmpty());
        // Nothing is left to queue, so a further resend returns 0.
        QCOMPARE(rig.uploader.resend(QStringLiteral("u01")), 0);
    }

    void olderRecordsGoFirstOnceEach()
    {
        Rig rig;
        // Three records are written straight to the outbox: two for u01 and one for u02 between
        // them.
        const ScoreOutbox outbox(ScoreOutbox::folderOf(rig.home.path() + u'/'));
        const EncodedFormFields older = formOf(QStringLiteral("u01"), QStringLiteral("G1_20260101000000"));
        const EncodedFormFields otherUser = formOf(QStringLiteral("u02"), QStringLiteral("G1_20260101000001"));
        const EncodedFormFields old = formOf(QStringLiteral("u01"), QStringLiteral("G1_20260101000002"));
        QVERIFY(outbox.keep(older).ok());
        // The 2 ms pauses give each record a distinct time, which pending() uses to order files
        // oldest first.
        QTest::qWait(2);
        QVERIFY(outbox.keep(otherUser).ok());
        QTest::qWait(2);
        QVERIFY(outbox.keep(old).ok());

        LocalHttpServer server;
        int next = 0;
        // Each reply carries the next number (1, 2, 3), so every record gets its own id.
        server.setHandler([&next](const RecordedRequest&) {
            return CannedResponse::text("<LID>" + QByteArray::number(++next) + "</LID>");
        });
        rig.uploader.setAddress(server.url(QStringLiteral("/webapp/scorewrite.php")));
        const EncodedFormFields fresh = formOf(QStringLiteral("u01"), QStringLiteral("G1_20260309080507"));

        QSignalSpy done(&rig.uploader, &ScoreUploader::queueFinished);
        // Queues the u01 records from the outbox. The fresh send then joins the same run while the
        // uploader is busy.
        rig.uploader.resend(QStringLiteral("u01"));
        const QString key = rig.uploader.send(fresh, QStringLiteral("u01"));
        // Asked again while busy: nothing is queued twice.
        QCOMPARE(rig.uploader.resend(QStringLiteral("u01")), 0);
        QVERIFY(!key.isEmpty());
        QVERIFY(done.wait(kWaitMs));
        QCOMPARE(done.size(), 1);
        // The single queueFinished reports 3 and 0 for this run of three uploads.
        QCOMPARE(done.at(0).at(0).toInt(), 3);
        QCOMPARE(done.at(0).at(1).toInt(), 0);

        QCOMPARE(server.requests().size(), 3);
        // Order posted: older outbox record, newer outbox record, then the fresh form. The u02
        // record is skipped.
        QCOMPARE(postedForm(server.requests().at(0)), older);
        QCOMPARE(postedForm(server.requests().at(1)), old);
        QCOMPARE(postedForm(server.requests().at(2)), fresh);
        // The other user's record waits for that user.
        QCOMPARE(rig.pending().size(), 1);
        // The one file left pending is read back and belongs to u02.
        QCOMPARE(ScoreOutbox::valueOf(ScoreOutbox::read(rig.pending().at(0)).value(), "userid"), QStringLiteral("u02"));
    }

    void unreachableServerEndsTheQueueAtOnce()
    {
        Rig rig;
        const ScoreOutbox outbox(ScoreOutbox::folderOf(rig.home.path() + u'/'));
        // One older record waits in the outbox before the new send.
        QVERIFY(outbox.keep(formOf(QStringLiteral("u01"), QStringLiteral("G1_1"))).ok());
        rig.uploader.setAddress(
            QStringLiteral("http://127.0.0.1:%1/webapp/scorewrite.php").arg(LocalHttpServer::closedPort()));
        const ScoreUploadOutcome outcome =
            rig.sendAndWait(formOf(QStringLiteral("u01"), QStringLiteral("G1_2")), QStringLiteral("u01"));
        QVERIFY(!outcome.sent);
        QVERIFY(outcome.kept);
        // Once the run ends against a closed port, the uploader is no longer busy, and both the
        // old and new records stay pending.
        QVERIFY(!rig.uploader.isBusy());
        QCOMPARE(rig.pending().size(), 2);
    }

    void damagedRecordIsSetAsideAndTheRestGo()
    {
        Rig rig;
        const ScoreOutbox outbox(ScoreOutbox::folderOf(rig.home.path() + u'/'));
        // keep returns the file's path, which is then overwritten with bytes that
        // ScoreOutbox::read refuses.
        const QString damaged = outbox.keep(formOf(QStringLiteral("u01"), QStringLiteral("G1_1"))).value();
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a record");
        file.close();

        LocalHttpServer server;
        server.answerAlways(CannedResponse::text("<LID>5</LID>"));
        rig.uploader.setAddress(server.url(QStringLiteral("/webapp/scorewrite.php")));
        const ScoreUploadOutcome outcome =
            rig.sendAndWait(formOf(QStringLiteral("u01"), QStringLiteral("G1_2")), QStringLiteral("u01"));
        QVERIFY(outcome.sent);
        // Only the new form reaches the server, so the damaged file is never posted.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(rig.pending().isEmpty());
        // The damaged file is renamed with a .bad suffix, so it leaves the pending list, and its
        // path is written to the log.
        QVERIFY(QFile::exists(damaged + QStringLiteral(".bad")));
        QVERIFY(logText(rig.logPath).contains(damaged));
    }

    void unwritableOutboxStillSendsTheRecord()
    {
        Rig rig;
        // A plain file takes the outbox folder's name (trailing slash removed), so the outbox
        // cannot be created there.
        QFile blocker(ScoreOutbox::folderOf(rig.home.path() + u'/').chopped(1));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LocalHttpServer server;
        // HTTP 500 makes the upload fail, and with no outbox the record can be neither sent nor
        // kept.
        server.answerAlways(CannedResponse::text("", 500));
        rig.uploader.setAddress(server.url(QStringLiteral("/webapp/scorewrite.php")));
        const EncodedFormFields form = formOf(QStringLiteral("u01"), QStringLiteral("G1_2"));
        const ScoreUploadOutcome outcome = rig.sendAndWait(form, QStringLiteral("u01"));
        QVERIFY(!outcome.sent);
        QVERIFY(!outcome.kept);
        // The form is still posted once, byte for byte, even though it could not be stored first.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(postedForm(server.requests().at(0)), form);
    }
};

QTEST_GUILESS_MAIN(TestNetScoreUploader)
#include "TestNetScoreUploader.moc"
