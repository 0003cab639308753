/*
 * Checks the TestInfo parser on code page 949 bytes with CRLF line ends, built from Unicode text
 * by ini(). It covers page kind detection from the first image name, answer key line parsing, the
 * fallback rules between fields, defaults for absent or non-numeric values and the ranges that
 * make parsing fail.
 */
#include "app/Cp949.h"
#include "package/TestInfoReader.h"

#include <QTest>

namespace {

QByteArray ini(const QString& text)
{
    // Input uses bare \n only, so each one becomes one CRLF, matching the line ends of the
    // fixtures.
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return Cp949::encode(crlf);
}

} // namespace

class TestTestInfo : public QObject
{
    Q_OBJECT

private slots:
    void pageKind_data()
    {
        // A name containing pdf anywhere gives PDF, as "scan.pdf.jpg" shows; extensions match
        // regardless of case, an MHT name gives HTM, and anything else, including an empty name,
        // gives IMG.
        QTest::addColumn<QString>("image1");
        QTest::addColumn<QString>("kind");
        QTest::newRow("pdf hidden inside name") << "scan.pdf.jpg"
                                                << "PDF";
        QTest::newRow("mht upper") << "page1.MHT"
                                   << "HTM";
        QTest::newRow("jpg upper") << "p1.JPG"
                                   << "IMG";
        QTest::newRow("pdf") << "시험.pdf"
                             << "PDF";
        QTest::newRow("empty") << ""
                               << "IMG";
    }
    void pageKind()
    {
        QFETCH(QString, image1);
        QFETCH(QString, kind);
        QCOMPARE(PageKindOf(image1), kind);
        // The same name placed in image1 under [data] must yield the same kind, so the parser and
        // PageKindOf agree.
        const Result<TestInfoContent> read = ReadTestInfoBytes(ini(QStringLiteral("[data]\nimage1=") + image1 + u'\n'));
        QVERIFY(read.ok());
        QCOMPARE(read->info.pageKind, kind);
    }

    void keyLine_data()
    {
        // The letter before the first colon sets the type: S and M give 1, J gives 2, A gives 3,
        // anything else, lowercase included, gives 0. The answer is the text between the first and
        // second colon; a line without a colon has no answer.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("answer");
        QTest::newRow("single") << "S:3" << 1 << "3";
        QTest::newRow("several accepted") << "M:2,4" << 1 << "2,4";
        QTest::newRow("subjective") << "J:서울" << 2 << "서울";
        QTest::newRow("select all") << "A:1,3" << 3 << "1,3";
        QTest::newRow("text after second colon lost") << "S:3:5" << 1 << "3";
        QTest::newRow("unknown letter") << "X:3" << 0 << "3";
        QTest::newRow("lower case letter is unknown") << "s:3" << 0 << "3";
        QTest::newRow("empty line") << "" << 0 << "";
        QTest::newRow("no colon") << "3" << 0 << "";
    }
    void keyLine()
    {
        QFETCH(QString, line);
        QFETCH(int, type);
        QFETCH(QString, answer);
        const AnswerKeyLine key = ParseAnswerKeyLine(line);
        QCOMPARE(key.type, type);
        QCOMPARE(key.answer, answer);
    }

    void fullPackageInformation()
    {
        const Result<TestInfoContent> read = ReadTestInfoBytes(
            ini(QStringLiteral("[info]\nguid=0123456789ABCDEF0123456789ABCDEF\ntitle=중간고사\nsubject=영어\ncat=영어\n"
                               "message=첫 줄@1310둘째 줄\ntarget=고2\nauthor=김선생\n"
                               "[data]\npages=3\nimage1=p1.jpg\nimage2=p2.jpg\nimage3=p3.jpg\naudio=듣기.mp3\n"
                               "[test]\nmax=4\nselnums=5\ntesttime=60분\n1=S:3\n2=M:2,4\n3=J:서울\n4=A:1,3\n")));
        QVERIFY2(read.ok(), qPrintable(read.error()));
        const TestInfoType& info = read->info;
        QCOMPARE(info.guid, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        QCOMPARE(info.title, QStringLiteral("중간고사"));
        QCOMPARE(info.subject, QStringLiteral("영어"));
        QCOMPARE(info.author, QStringLiteral("김선생"));
        QCOMPARE(info.grade, QStringLiteral("고2")); // falls back to target
        // Each @1310 marker in the message becomes CRLF.
        QCOMPARE(info.message, QStringLiteral("첫 줄\r\n둘째 줄"));
        QCOMPARE(info.pages, 3);
        QCOMPARE(info.image,
                 QStringList({QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg"), QStringLiteral("p3.jpg")}));
        QCOMPARE(info.audio, QStringLiteral("듣기.mp3"));
        // max sets the question count, selnums the number of choices, and the numbered keys 1 to 4
        // fill the answer key.
        QCOMPARE(read->questionCount, 4);
        QCOMPARE(read->choiceCount, 5);
        QCOMPARE(read->key.size(), 4);
        QCOMPARE(read->key.at(3).type, 3);
    }

    void gradeWinsOverTarget()
    {
        const Result<TestInfoContent> read = ReadTestInfoBytes(ini(QStringLiteral("[info]\ntarget=고2\ngrade=고3\n")));
        QVERIFY(read.ok());
        QCOMPARE(read->info.grade, QStringLiteral("고3"));
    }

    void messageWithLiteralMarkerBreaksThere()
    {
        const Result<TestInfoContent> read = ReadTestInfoBytes(ini(QStringLiteral("[info]\nmessage=a@1310@1310b\n")));
        QVERIFY(read.ok());
        QCOMPARE(read->info.message, QStringLiteral("a\r\n\r\nb"));
    }

    void defaultsWithoutTestInfo()
    {
        // A missing file is no error: the result holds defaults of 0 questions, 4 choices and 1
        // page of kind IMG.
        const Result<TestInfoContent> read = ReadTestInfo(QStringLiteral("/nonexistent/TestInfo.Inf"));
        QVERIFY(read.ok());
        QCOMPARE(read->questionCount, 0);
        QCOMPARE(read->choiceCount, 4);
        QCOMPARE(read->info.pages, 1);
        QCOMPARE(read->info.pageKind, QStringLiteral("IMG"));
        QVERIFY(read->info.guid.isEmpty());
        QVERIFY(read->info.audio.isEmpty());
    }

    void numbers_data()
    {
        // Values that are empty or not numbers fall back to the defaults; the image list always
        // has one slot per page and the key one line per question. 1000 questions, 12 pages and 0
        // pages are all accepted.
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("choices");
        QTest::newRow("pages not a number") << "[data]\npages=세장\n" << 1 << 0 << 4;
        QTest::newRow("pages empty") << "[data]\npages=\n" << 1 << 0 << 4;
        QTest::newRow("max not a number") << "[test]\nmax=many\n" << 1 << 0 << 4;
        QTest::newRow("selnums not a number") << "[test]\nselnums=five\n" << 1 << 0 << 4;
        QTest::newRow("selnums 5") << "[test]\nselnums=5\n" << 1 << 0 << 5;
        QTest::newRow("max at the limit") << "[test]\nmax=1000\n" << 1 << 1000 << 4;
        QTest::newRow("more than ten pages held") << "[data]\npages=12\n" << 12 << 0 << 4;
        QTest::newRow("zero pages") << "[data]\npages=0\n" << 0 << 0 << 4;
    }
    void numbers()
    {
        QFETCH(QString, content);
        QFETCH(int, pages);
        QFETCH(int, questions);
        QFETCH(int, choices);
        const Result<TestInfoContent> read = ReadTestInfoBytes(ini(content));
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read->info.pages, pages);
        QCOMPARE(read->info.image.size(), pages);
        QCOMPARE(read->questionCount, questions);
        QCOMPARE(read->key.size(), questions);
        QCOMPARE(read->choiceCount, choices);
    }

    void refused_data()
    {
        // More than 1000 or fewer than 0 questions, choices outside 1 to 10, and negative or huge
        // page counts are refused, with an error that names the value and its unit.
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("too many questions") << "[test]\nmax=1001\n"
                                            << "1001 questions";
        QTest::newRow("negative questions") << "[test]\nmax=-1\n"
                                            << "-1 questions";
        QTest::newRow("zero choices") << "[test]\nselnums=0\n"
                                      << "0 choices";
        QTest::newRow("eleven choices") << "[test]\nselnums=11\n"
                                        << "11 choices";
        QTest::newRow("absurd pages") << "[data]\npages=2000000000\n"
                                      << "2000000000 pages";
        QTest::newRow("negative pages") << "[data]\npages=-2\n"
                                        << "-2 pages";
    }
    void refused()
    {
        QFETCH(QString, content);
        QFETCH(QString, mentions);
        const Result<TestInfoContent> read = ReadTestInfoBytes(ini(content));
        QVERIFY(!read.ok());
        QVERIFY2(read.error().contains(mentions), qPrintable(read.error()));
    }
};

QTEST_GUILESS_MAIN(TestTestInfo)
#include "TestTestInfo.moc"
