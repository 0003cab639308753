/*
 * Tests how a PackageDraft is turned into CP949 TestInfo.Inf bytes. The checks cover the fixed
 * order of sections and keys, the difference between an unset and an empty audio key, zero pages,
 * reading the letter out of a type cell, and the marker that replaces message line breaks. A file
 * written by WriteTestInfoFile is read back with ReadTestInfo to confirm the two agree. Writing to
 * a path that cannot be created must fail.
 */
#include "app/Cp949.h"
#include "authoring/TestInfoWriter.h"
#include "package/TestInfoReader.h"

#include <QTemporaryDir>
#include <QTest>

class TestTestInfoWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesKeysInFixedOrder()
    {
        PackageDraft draft;
        draft.guid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        draft.title = QStringLiteral("기말고사");
        draft.subject = QStringLiteral("수학");
        draft.message = QStringLiteral("첫 줄\r\n둘째 줄");
        draft.target = QStringLiteral("중1");
        draft.pages = {QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg")};
        draft.audio = QStringLiteral("듣기.mp3");
        draft.choiceCount = 5;
        draft.testTime = QStringLiteral("60분");
        // The second question is left blank to show how an empty entry is written.
        draft.questions = {{QStringLiteral("M"), QStringLiteral("2,4")}, {QString(), QString()}};

        // cat repeats subject, and the message's CRLF becomes "@1310". max counts the questions,
        // and question keys start at 1. The blank question is written as "S:" with an empty
        // answer.
        const QString expected = QStringLiteral(
            "[info]\r\nguid=0123456789ABCDEF0123456789ABCDEF\r\ntitle=기말고사\r\nsubject=수학\r\ncat=수학\r\n"
            "message=첫 줄@1310둘째 줄\r\ntarget=중1\r\n"
            "[data]\r\npages=2\r\nimage1=p1.jpg\r\nimage2=p2.jpg\r\naudio=듣기.mp3\r\n"
            "[test]\r\nmax=2\r\nselnums=5\r\ntesttime=60분\r\n1=M:2,4\r\n2=S:\r\n");
        QCOMPARE(TestInfoBytes(draft), Cp949::encode(expected));
    }

    void optionalKeys_data()
    {
        QTest::addColumn<bool>("hasAudio");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QByteArray>("expectedLine");
        QTest::addColumn<bool>("present");
        // A draft whose audio was never set writes no audio key at all. An audio explicitly set to
        // empty writes "audio=", so the draft must tell unset apart from empty.
        QTest::newRow("no audio key") << false << "" << QByteArray("audio=") << false;
        QTest::newRow("empty audio key") << true << "" << QByteArray("audio=\r\n") << true;
    }
    void optionalKeys()
    {
        QFETCH(bool, hasAudio);
        QFETCH(QString, audio);
        QFETCH(QByteArray, expectedLine);
        QFETCH(bool, present);
        PackageDraft draft;
        if (hasAudio) {
            draft.audio = audio;
        }
        QCOMPARE(TestInfoBytes(draft).contains(expectedLine), present);
    }

    void emptyPageListWritesZeroPages()
    {
        // A default draft still writes pages=0, but no image keys.
        const QByteArray bytes = TestInfoBytes(PackageDraft{});
        QVERIFY(bytes.contains("pages=0\r\n"));
        QVERIFY(!bytes.contains("image1"));
    }

    void letterOfTypeCell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("letter");
        // The letter is the field after the first comma. With no comma, or an empty cell, it
        // defaults to "S". Anything after a second comma is ignored.
        QTest::newRow("several") << "객관식(복수정답),M"
                                 << "M";
        QTest::newRow("no comma") << "객관식"
                                  << "S";
        QTest::newRow("subjective") << "주관식,J"
                                    << "J";
        QTest::newRow("third field ignored") << "x,A,z"
                                             << "A";
        QTest::newRow("empty") << ""
                               << "S";
    }
    void letterOfTypeCell()
    {
        QFETCH(QString, cell);
        QFETCH(QString, letter);
        QCOMPARE(LetterOfTypeCell(cell), letter);
    }

    void messageLineBreaks_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // CRLF, bare LF and bare CR each become one "@1310", so a CRLF is never counted as two
        // breaks.
        QTest::newRow("crlf") << "a\r\nb"
                              << "a@1310b";
        QTest::newRow("bare lf kept on one line") << "a\nb"
                                                  << "a@1310b";
        QTest::newRow("bare cr kept on one line") << "a\rb"
                                                  << "a@1310b";
    }
    void messageLineBreaks()
    {
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QCOMPARE(EncodeMessage(message), stored);
    }

    void roundTripThroughReader()
    {
        PackageDraft draft;
        draft.guid = QStringLiteral("AA");
        draft.title = QStringLiteral("듣기 평가");
        draft.message = QStringLiteral("하나\r\n둘");
        draft.target = QStringLiteral("고2");
        draft.pages = {QStringLiteral("문제1.png")};
        draft.questions = {{QStringLiteral("J"), QStringLiteral("서울")}, {QStringLiteral("A"), QStringLiteral("1,3")}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TestInfo.Inf"));
        // The file is written to disk and read back with the reader, not compared as bytes.
        QVERIFY(WriteTestInfoFile(draft, path).ok());

        const Result<TestInfoContent> read = ReadTestInfo(path);
        QVERIFY(read.ok());
        QCOMPARE(read->info.title, draft.title);
        QCOMPARE(read->info.message, draft.message);
        // The writer's target comes back in the reader's grade field.
        QCOMPARE(read->info.grade, QStringLiteral("고2"));
        QCOMPARE(read->info.image, draft.pages);
        QCOMPARE(read->questionCount, 2);
        // The reader turns the letters into numeric types: "J" gives 2 and "A" gives 3.
        QCOMPARE(read->key.at(0).type, 2);
        QCOMPARE(read->key.at(0).answer, QStringLiteral("서울"));
        QCOMPARE(read->key.at(1).type, 3);
    }

    void unwritablePathFails()
    {
        // The parent directory does not exist, so writing must report failure rather than create
        // it.
        QVERIFY(!WriteTestInfoFile(PackageDraft{}, QStringLiteral("/nonexistent/dir/TestInfo.Inf")).ok());
    }
};

QTEST_GUILESS_MAIN(TestTestInfoWriter)
#include "TestTestInfoWriter.moc"
