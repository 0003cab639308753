/*
 * Tests the pieces of sending a finished package to the server. BuildUploadForm makes the address,
 * the ordered text fields and the file part. UploadFileName and UploadPackagePath name the file in
 * the program's Temp folder. InterpretUploadReply sorts a reply into accepted, refused or failed
 * and writes the message. TransferPercent turns byte counts into progress.
 */
#include "app/Cp949.h"
#include "authoring/UploadForm.h"

#include <QTest>

class TestUploadForm : public QObject
{
    Q_OBJECT

private slots:
    void fieldsInTheServersOrder()
    {
        SignedInUser user;
        user.groupId = QStringLiteral("G07");
        user.academy = QStringLiteral("한빛학원");
        user.userId = QStringLiteral("teacher1");
        user.level = QStringLiteral("T");
        AuthoringDraft draft;
        draft.title = QStringLiteral("기말 / 2학기");
        draft.category = QStringLiteral("국어");
        draft.grade = QStringLiteral("고3");
        const QString package = QStringLiteral("/home/t/zeltar/Temp/기말 _ 2학기.QTZ");

        // up.php is appended to the base address, which already ends in '/'.
        const UploadForm form = BuildUploadForm(QStringLiteral("http://127.0.0.1:8080/webapp/"), user,
                                                QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), draft, package);
        QCOMPARE(form.address, QStringLiteral("http://127.0.0.1:8080/webapp/up.php"));
        QStringList sent;
        for (const FormField& field : form.fields) {
            sent.append(field.name + u'=' + field.value);
        }
        // The field order is fixed. academy carries the group id, not the academy name. subject
        // comes from the draft's category. The title is sent unchanged, slash included.
        QCOMPARE(sent, (QStringList{QStringLiteral("cmd=upload"), QStringLiteral("academy=G07"),
                                    QStringLiteral("userid=teacher1"), QStringLiteral("userlevel=T"),
                                    QStringLiteral("guid=0123456789ABCDEF0123456789ABCDEF"),
                                    QStringLiteral("title=기말 / 2학기"), QStringLiteral("subject=국어"),
                                    QStringLiteral("grade=고3")}));
        QCOMPARE(form.file.fieldName, QStringLiteral("file1"));
        QCOMPARE(form.file.path, package);
        // The file name is the last component of the package path; the slash replaced by '_' there
        // came from UploadFileName, not from this form.
        QCOMPARE(form.file.fileName, QStringLiteral("기말 _ 2학기.QTZ"));
        // The content type is compared byte for byte, so this exact string is what the form sends.
        QCOMPARE(form.file.contentType, QByteArray("octet/stream"));
    }

    void uploadFileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // ".QTZ" is appended even when the title already ends in a full stop.
        QTest::newRow("placeholder keeps both full stops") << "시험지 제목을 입력하세요."
                                                           << "시험지 제목을 입력하세요..QTZ";
        QTest::newRow("hangul kept") << "2학기 기말고사"
                                     << "2학기 기말고사.QTZ";
        // Folder separators, reserved characters, control characters and characters outside code
        // page 949 each become one '_'.
        QTest::newRow("folder separators") << "국어\\문학/고전"
                                           << "국어_문학_고전.QTZ";
        QTest::newRow("reserved characters") << "a:b*c?d\"e<f>g|h"
                                             << "a_b_c_d_e_f_g_h.QTZ";
        QTest::newRow("control characters") << "a\tb\nc"
                                            << "a_b_c.QTZ";
        QTest::newRow("outside code page 949") << "기말😀"
                                               << "기말_.QTZ";
        QTest::newRow("blanks trimmed") << "  중간  "
                                        << "중간.QTZ";
        // A title that is empty, or blank once trimmed, falls back to the GUID.
        QTest::newRow("empty title") << ""
                                     << "0123456789ABCDEF0123456789ABCDEF.QTZ";
        QTest::newRow("blank title") << "   "
                                     << "0123456789ABCDEF0123456789ABCDEF.QTZ";
        // Windows device names get a leading '_', whatever their case and even with an extension.
        // COM10 is not a device name and is left alone.
        QTest::newRow("windows device") << "con"
                                        << "_con.QTZ";
        QTest::newRow("windows device with extension") << "LPT1.txt"
                                                       << "_LPT1.txt.QTZ";
        QTest::newRow("not a device") << "COM10"
                                      << "COM10.QTZ";
        // Dots are not stripped, so ".." becomes "...QTZ".
        QTest::newRow("dots only") << ".."
                                   << "...QTZ";
    }
    void uploadFileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(UploadFileName(title, QStringLiteral("0123456789ABCDEF0123456789ABCDEF")), name);
    }

    void longTitleFitsAFileName()
    {
        // Each of these characters takes 3 UTF-8 bytes, so 150 of them (450 bytes) must be cut.
        // The 247-byte limit leaves 243 bytes before ".QTZ", which is at most 81 such characters.
        const QString title = QString(150, QChar(u'가'));
        const QString name = UploadFileName(title, QStringLiteral("G"));
        QVERIFY(name.endsWith(QStringLiteral(".QTZ")));
        QVERIFY(name.toUtf8().size() <= 255 - 8); // room for a save file's suffix
        // chopped(4) drops ".QTZ", and the rest must be a prefix of the title, so cutting never
        // breaks a character or changes one.
        QVERIFY(title.startsWith(name.chopped(4)));
        QVERIFY(name.size() > 60);
    }

    void uploadPathIsInTemp()
    {
        // The package goes in the Temp folder under the program folder, named after the title.
        QCOMPARE(UploadPackagePath(QStringLiteral("/opt/zeltar/"), QStringLiteral("기말"), QStringLiteral("G")),
                 QStringLiteral("/opt/zeltar/Temp/기말.QTZ"));
    }

    void replyOutcome_data()
    {
        QTest::addColumn<bool>("transferred");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        const int accepted = int(UploadOutcome::Kind::Accepted);
        const int refused = int(UploadOutcome::Kind::Refused);
        const int failed = int(UploadOutcome::Kind::TransferFailed);
        // Only a completed transfer counts as accepted. "<OK>" and an empty body both do.
        QTest::newRow("accepted") << true << QByteArray("<OK>") << accepted << "";
        QTest::newRow("accepted with an empty body") << true << QByteArray() << accepted << "";
        // The text after "<ERR>" becomes the reason, without its trailing CRLF, and is shown after
        // "사유: ".
        QTest::newRow("refused with a reason")
            << true << Cp949::encode(QStringLiteral("<ERR>이미 등록된 시험지입니다.\r\n")) << refused
            << "사유: 이미 등록된 시험지입니다.";
        // Everything after "<ERR>" is taken as the reason, even markup such as "</html>".
        QTest::newRow("refused inside a page") << true << QByteArray("<html><ERR></html>") << refused << "</html>";
        QTest::newRow("refused bare") << true << QByteArray("<ERR>") << refused << "";
        // The transport error text appears in parentheses in the message.
        QTest::newRow("no server") << false << QByteArray() << failed << "(Connection refused)";
    }
    void replyOutcome()
    {
        QFETCH(bool, transferred);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        // A failure carries only an error text here, with no status and no body.
        const ServerReply reply =
            transferred ? ServerReply::success(200, body) : ServerReply::failure(QStringLiteral("Connection refused"));
        const QString package = QStringLiteral("/opt/zeltar/Temp/기말.QTZ");
        const UploadOutcome outcome = InterpretUploadReply(reply, package);
        QCOMPARE(int(outcome.kind), kind);
        if (outcome.accepted()) {
            QCOMPARE(outcome.message, QStringLiteral(" 출제한 문제지 파일을 저장하였습니다. "));
            return;
        }
        // Every message other than acceptance must leave out the saved wording and name the
        // package path. The "사유:" label appears only when the transfer completed and a reason was
        // given.
        QVERIFY(!outcome.message.contains(QStringLiteral("저장하였습니다")));
        QVERIFY2(outcome.message.contains(reason), qPrintable(outcome.message));
        QVERIFY(outcome.message.contains(package));
        QCOMPARE(outcome.message.contains(QStringLiteral("사유:")), !reason.isEmpty() && transferred);
    }

    void httpErrorIsAFailedTransfer()
    {
        // A 500 status with no "<ERR>" body counts as a failed transfer, not a refusal.
        const UploadOutcome outcome = InterpretUploadReply(
            ServerReply::failure(QStringLiteral("Error transferring - server replied: Internal Server Error"), 500),
            QStringLiteral("/t.QTZ"));
        QCOMPARE(outcome.kind, UploadOutcome::Kind::TransferFailed);
        QVERIFY(outcome.message.startsWith(QStringLiteral("서버에 문제지를 보내지 못했습니다.")));
    }

    void refusalWithAnErrorStatusKeepsTheServersReason()
    {
        // The server refuses with 403 and "<ERR>reason"; the teacher hears the reason.
        ServerReply reply = ServerReply::failure(QStringLiteral("Host requires authentication"), 403);
        // A body starting with "<ERR>" outweighs the error status, so the outcome is Refused and
        // the server's reason is kept.
        reply.body = Cp949::encode(QStringLiteral("<ERR>시험지를 올릴 권한이 없습니다."));
        const UploadOutcome outcome = InterpretUploadReply(reply, QStringLiteral("/t.QTZ"));
        QCOMPARE(outcome.kind, UploadOutcome::Kind::Refused);
        QVERIFY(outcome.message.contains(QStringLiteral("사유: 시험지를 올릴 권한이 없습니다.")));
    }

    void transferPercent_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // An unknown or zero total gives 0 rather than dividing by zero.
        QTest::newRow("unknown total") << qint64(50) << qint64(-1) << 0;
        QTest::newRow("zero total") << qint64(0) << qint64(0) << 0;
        // The percentage is truncated, so 1 of 3 gives 33 and 999 of 1000 gives 99.
        QTest::newRow("a third is cut, not rounded") << qint64(1) << qint64(3) << 33;
        QTest::newRow("two thirds") << qint64(2) << qint64(3) << 66;
        QTest::newRow("nearly done") << qint64(999) << qint64(1000) << 99;
        QTest::newRow("done") << qint64(1000) << qint64(1000) << 100;
        // A count beyond the announced total is capped at 100.
        QTest::newRow("more than announced") << qint64(1500) << qint64(1000) << 100;
        // Both counts exceed the 32-bit int range; 3e9 * 100 = 3e11 still fits in qint64, giving
        // 75.
        QTest::newRow("large file") << qint64(3'000'000'000) << qint64(4'000'000'000) << 75;
    }
    void transferPercent()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(TransferPercent(done, total), percent);
    }
};

QTEST_GUILESS_MAIN(TestUploadForm)
#include "TestUploadForm.moc"
