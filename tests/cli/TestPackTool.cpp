/*
 * Runs the zeltar-pack command-line tool in-process through RunPackTool and checks each of its
 * commands (create, pack, inspect, verify, extract and score), where its password comes from, and
 * how it reports usage errors. Each run's exit code and its two output streams are captured as
 * strings. The helpers build authoring folders of random-content files inside a temporary work
 * directory. makeScoringPackage creates one three-question package on first use and hands the same
 * file to the later tests. initTestCase must run first: it points ZELTAR_HOME at a second
 * temporary directory and clears the password variable, so settings and password lookups start
 * from a known state.
 */
#include "PackTool.h"

#include "authoring/TestInfoWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Result of one tool run: the exit code plus everything written to standard output and standard
// error. The expected codes are 0 for success, 1 for bad input or failed checks, and 2 for usage
// errors.
struct ToolRun
{
    // Stays -1 until RunPackTool returns.
    int code = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& args)
{
    ToolRun run;
    // The streams write straight into the run's strings, so no process or pipes are involved.
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = RunPackTool(args, out, err);
    // QTextStream buffers its output, so both streams are flushed before the strings are copied
    // out; without this, short messages could be missing from out or err.
    out.flush();
    err.flush();
    return run;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failure is recorded against the test with the path in the message; the file is truncated
    // so rewriting a package replaces it completely.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file yields empty bytes, so a later comparison fails instead of the test
    // crashing.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

QByteArray randomBytes(int size)
{
    // Qt::Uninitialized skips zero-filling because every byte is overwritten below; bounded(256)
    // gives each byte a value from 0 to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    return bytes;
}

QJsonObject parseObject(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Bad JSON, or JSON that is not an object, logs the text and yields an empty object, so every
    // later value() lookup is undefined and its comparison fails with the output visible.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning("not a JSON object: %s", qPrintable(text));
        return {};
    }
    return doc.object();
}

/// The top-level member names of compact JSON text in the order they appear.
QStringList topLevelKeys(const QString& json)
{
    QStringList keys;
    int depth = 0;
    bool inString = false;
    qsizetype stringStart = 0;
    // Scans characters while tracking bracket depth and whether it is inside a string. A string
    // that closes at depth 1 and is followed at once by ':' is a member name of the outer object.
    // For {"a":{"b":1},"c":2} this gives a and c, because "b" closes at depth 2.
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json.at(i);
        if (inString) {
            // Skips the escaped character so that an escaped quote does not end the string.
            if (c == u'\\') {
                ++i;
            } else if (c == u'"') {
                inString = false;
                if (depth == 1 && i + 1 < json.size() && json.at(i + 1) == u':') {
                    // Takes the text between the quotes. For {"guid":… the opening quote is at 1
                    // and the closing one at 6, so mid(2, 4) is guid.
                    keys.append(json.mid(stringStart + 1, i - stringStart - 1));
                }
            }
        } else if (c == u'"') {
            inString = true;
            stringStart = i;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            --depth;
        }
    }
    return keys;
}

} // namespace

class TestPackTool : public QObject
{
    Q_OBJECT

private:
    // home_ becomes ZELTAR_HOME, where the settings file is looked up; work_ holds every folder,
    // package and answer file. Both are deleted with the test object.
    QTemporaryDir home_;
    QTemporaryDir work_;

    QString path(const QString& name) const { return work_.filePath(name); }

    /// A fresh authoring folder holding the given files and exam.ini.
    QString makeExamFolder(const QString& name, const QByteArray& examIni, const QStringList& files)
    {
        // mkpath also succeeds when the folder already exists, so a reused name adds to the old
        // contents; an empty path is returned only if the folder cannot be made.
        QString folder = path(name);
        if (!QDir().mkpath(folder)) {
            return {};
        }
        for (const QString& file : files) {
            // Each listed file gets 64 random bytes; only its presence matters to the tool.
            writeFile(QDir(folder).filePath(file), randomBytes(64));
        }
        // exam.ini is always written, even when empty; the "no exam.ini" row deletes it
        // afterwards.
        writeFile(QDir(folder).filePath(QStringLiteral("exam.ini")), examIni);
        return folder;
    }

    /// A package made by create from a three-question exam.
    QString makeScoringPackage()
    {
        QString package = path(QStringLiteral("score.qtz"));
        // The package is built once; later calls return the existing file so that every scoring
        // and bad-input test shares the same key.
        if (QFile::exists(package)) {
            return package;
        }
        // The key has question 1 single choice 3, question 2 "A" with 1 and 3, and question 3 "J"
        // with the text 서울; scoreMarksAnswers and the bad-input rows depend on exactly this.
        const QString folder =
            makeExamFolder(QStringLiteral("score-src"), "[exam]\ntitle=Scoring\n[key]\n1=S:3\n2=A:1,3\n3=J:서울\n",
                           {QStringLiteral("p1.jpg")});
        const ToolRun created = runTool({QStringLiteral("create"), package, QStringLiteral("--from"), folder});
        // A failure is only logged; the calling test then fails on its own checks against the
        // package.
        if (created.code != 0) {
            qWarning("create failed: %s", qPrintable(created.err));
        }
        return package;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        QVERIFY(work_.isValid());
        // Set before any test runs, so every settings-file lookup lands in the temporary home_ and
        // never in a real one.
        qputenv("ZELTAR_HOME", home_.path().toUtf8());
        // Without the variable, packages are made and opened with the tool's default password
        // unless a test supplies another.
        qunsetenv("ZELTAR_PACKAGE_PASSWORD");
    }

    void createThenInspectRoundTrips()
    {
        // The message uses a literal backslash-n, which inspect reports as CR LF. The "2, 4"
        // answer has a blank that create removes, and "5=5" has no letter and comes back as S.
        const QByteArray examIni = "[exam]\n"
                                   "title=중간고사 영어\n"
                                   "subject=영어\n"
                                   "target=고2\n"
                                   "message=첫째 줄\\n둘째 줄\n"
                                   "choices=5\n"
                                   "time=60분\n"
                                   "pages=문제1.png, p2.jpg\n"
                                   "audio=listen.mp3\n"
                                   "[key]\n"
                                   "1=S:3\n"
                                   "2=M:2, 4\n"
                                   "3=J:서울\n"
                                   "4=A:1,3\n"
                                   "5=5\n";
        // notes.txt is not named by exam.ini, so it must not be packed.
        const QString folder = makeExamFolder(QStringLiteral("roundtrip"), examIni,
                                              {QStringLiteral("문제1.png"), QStringLiteral("p2.jpg"),
                                               QStringLiteral("listen.mp3"), QStringLiteral("notes.txt")});
        const QString package = path(QStringLiteral("roundtrip.qtz"));

        const ToolRun created = runTool({QStringLiteral("create"), package, QStringLiteral("--from"), folder});
        QCOMPARE(created.code, 0);
        QVERIFY2(created.err.isEmpty(), qPrintable(created.err));
        // create prints the new package's GUID alone on standard output, as 32 uppercase hex
        // digits.
        const QString guid = created.out.trimmed();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(guid).hasMatch(), qPrintable(guid));

        const ToolRun inspected = runTool({QStringLiteral("inspect"), package});
        QCOMPARE(inspected.code, 0);
        // Member order is checked on the raw text, because QJsonObject keeps its keys sorted and
        // would hide the order.
        QCOMPARE(topLevelKeys(inspected.out),
                 QStringList({"guid", "pageKind", "title", "subject", "author", "target", "grade", "message", "pages",
                              "images", "audio", "questionCount", "choiceCount", "key", "entries"}));
        const QJsonObject info = parseObject(inspected.out);
        QCOMPARE(info.value("guid").toString(), guid);
        QCOMPARE(info.value("pageKind").toString(), QStringLiteral("IMG"));
        QCOMPARE(info.value("title").toString(), QStringLiteral("중간고사 영어"));
        QCOMPARE(info.value("subject").toString(), QStringLiteral("영어"));
        QCOMPARE(info.value("target").toString(), QStringLiteral("고2"));
        // grade is filled from target.
        QCOMPARE(info.value("grade").toString(), QStringLiteral("고2"));
        QCOMPARE(info.value("message").toString(), QStringLiteral("첫째 줄\r\n둘째 줄"));
        QCOMPARE(info.value("pages").toInt(), 2);
        // Images appear in the order given by pages=, not in folder order.
        QCOMPARE(info.value("images").toArray(), QJsonArray({QStringLiteral("문제1.png"), QStringLiteral("p2.jpg")}));
        QCOMPARE(info.value("audio").toString(), QStringLiteral("listen.mp3"));
        QCOMPARE(info.value("questionCount").toInt(), 5);
        QCOMPARE(info.value("choiceCount").toInt(), 5);

        const auto key = [](int no, const char* letter, int type, const QString& answer) {
            return QJsonObject{{"no", no}, {"letter", letter}, {"type", type}, {"answer", answer}};
        };
        // Letters map to type numbers as S and M to 1, J to 2 and A to 3.
        const QJsonArray expectedKey{key(1, "S", 1, QStringLiteral("3")), key(2, "M", 1, QStringLiteral("2,4")),
                                     key(3, "J", 2, QStringLiteral("서울")), key(4, "A", 3, QStringLiteral("1,3")),
                                     key(5, "S", 1, QStringLiteral("5"))};
        QCOMPARE(info.value("key").toArray(), expectedKey);
        // The raw text also pins the member order inside each key object, which the parsed
        // comparison above cannot see.
        QVERIFY(inspected.out.contains(QStringLiteral("{\"no\":1,\"letter\":\"S\",\"type\":1,\"answer\":\"3\"}")));

        QStringList entries;
        for (const auto& entry : info.value("entries").toArray()) {
            entries.append(entry.toString());
        }
        // Sorted because only which entries the archive holds is checked, not their order.
        entries.sort();
        // Only what the exam uses goes in: exam.ini and notes.txt stay behind.
        QCOMPARE(entries, QStringList({"TestInfo.Inf", "listen.mp3", "p2.jpg", "문제1.png"}));
    }

    void createFindsPagesInNaturalOrder()
    {
        // With no pages= line, create finds the page files itself and leaves a.txt out.
        const QString folder = makeExamFolder(
            QStringLiteral("discover"), "[exam]\ntitle=T\n[key]\n1=1\n",
            {QStringLiteral("p10.png"), QStringLiteral("P2.JPG"), QStringLiteral("p1.pdf"), QStringLiteral("a.txt")});
        const QString package = path(QStringLiteral("discover.qtz"));
        QCOMPARE(runTool({QStringLiteral("create"), package, QStringLiteral("--from"), folder}).code, 0);

        const ToolRun inspected = runTool({QStringLiteral("inspect"), package});
        QCOMPARE(inspected.code, 0);
        const QJsonObject info = parseObject(inspected.out);
        // The order is natural and ignores case: 1, 2, 10. Plain string order would put P2.JPG
        // first and p10.png before P2.JPG.
        QCOMPARE(info.value("images").toArray(),
                 QJsonArray({QStringLiteral("p1.pdf"), QStringLiteral("P2.JPG"), QStringLiteral("p10.png")}));
        // Here the first page is a PDF, and pageKind comes out PDF instead of IMG.
        QCOMPARE(info.value("pageKind").toString(), QStringLiteral("PDF"));
        // No audio= line, and no audio file is picked up, so audio is an empty string.
        QCOMPARE(info.value("audio").toString(), QString());
    }

    void createRejectsBadFolders_data()
    {
        // Each row gives the exam.ini bytes, the files beside it, and a piece of text that the
        // one-line error message must contain.
        QTest::addColumn<QByteArray>("examIni");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");

        const QStringList page{QStringLiteral("p1.jpg")};
        QTest::newRow("unknown letter") << QByteArray("[key]\n1=S:1\n2=X:2\n") << page << "question 2";
        QTest::newRow("missing page") << QByteArray("[exam]\npages=p1.jpg, nope.jpg\n[key]\n1=1\n") << page
                                      << "nope.jpg";
        QTest::newRow("missing audio") << QByteArray("[exam]\naudio=gone.mp3\n[key]\n1=1\n") << page << "gone.mp3";
        // Questions 1, 2 and 4 with no 3: the first missing number is the one reported.
        QTest::newRow("gap in key") << QByteArray("[key]\n1=1\n2=2\n4=3\n") << page << "question 3";
        QTest::newRow("colon in answer") << QByteArray("[key]\n1=J:a:b\n") << page << "question 1";
        QTest::newRow("choice out of range") << QByteArray("[exam]\nchoices=4\n[key]\n1=S:5\n") << page << "question 1";
        // Eleven choices are refused outright, even without a key.
        QTest::newRow("too many choices") << QByteArray("[exam]\nchoices=11\n") << page << "choices";
        QTest::newRow("no pages") << QByteArray("[key]\n1=1\n") << QStringList{QStringLiteral("a.txt")} << "pages";
        // A page name that points into another folder is rejected by name.
        QTest::newRow("page in a folder") << QByteArray("[exam]\npages=../p1.jpg\n") << page << "../p1.jpg";
        // The text is valid UTF-8, but the title must also fit in code page 949, so the message
        // names the title field.
        QTest::newRow("not code page 949") << QByteArray("[exam]\ntitle=Quiz \xF0\x9F\x98\x80\n") << page << "title";
        QTest::newRow("not UTF-8") << QByteArray("[exam]\ntitle=\xC1\xDF\xB0\xA3\n") << page << "UTF-8";
        QTest::newRow("no exam.ini") << QByteArray() << page << "exam.ini";
    }

    void createRejectsBadFolders()
    {
        QFETCH(QByteArray, examIni);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);

        // The data tag goes into the folder name so each row starts from its own fresh folder.
        const QString folder = makeExamFolder(QStringLiteral("bad-") + QTest::currentDataTag(), examIni, files);
        if (examIni.isEmpty()) {
            QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("exam.ini"))));
        }
        // Every row targets the same package name; the check at the end proves that a failed
        // create leaves no file behind.
        const QString package = path(QStringLiteral("bad.qtz"));
        const ToolRun run = runTool({QStringLiteral("create"), package, QStringLiteral("--from"), folder});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("zeltar-pack: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        // Exactly one line of error text, prefixed with the tool's name.
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(package));
    }

    void createdPackageVerifies()
    {
        const QString package = makeScoringPackage();
        const ToolRun run = runTool({QStringLiteral("verify"), package});
        QCOMPARE(run.code, 0);
        // The output must be exactly this, with no extra lines.
        QCOMPARE(run.out, QStringLiteral("OK\n"));
    }

    void verifyReportsMissingFiles()
    {
        const QString folder = path(QStringLiteral("incomplete"));
        QVERIFY(QDir().mkpath(folder));
        // TestInfo.Inf is written directly, bypassing create's checks, so the package can name
        // files that are absent; pack does not check references, which is why it succeeds below.
        PackageDraft draft;
        draft.guid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        draft.pages = {QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg")};
        draft.audio = QStringLiteral("talk.mp3");
        draft.questions = {{QStringLiteral("S"), QStringLiteral("1")}};
        QVERIFY(WriteTestInfoFile(draft, QDir(folder).filePath(QStringLiteral("TestInfo.Inf"))).ok());
        // Names match regardless of case, as they would on Windows.
        writeFile(QDir(folder).filePath(QStringLiteral("P1.JPG")), randomBytes(32));
        const QString package = path(QStringLiteral("incomplete.qtz"));
        QCOMPARE(runTool({QStringLiteral("pack"), folder, package}).code, 0);

        const ToolRun run = runTool({QStringLiteral("verify"), package});
        QCOMPARE(run.code, 1);
        // One problem per line: the missing page p2.jpg is reported first, then the missing audio
        // file.
        const QStringList problems = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(problems.size(), 2);
        QVERIFY2(problems.at(0).contains(QStringLiteral("p2.jpg")), qPrintable(run.out));
        QVERIFY2(problems.at(1).contains(QStringLiteral("talk.mp3")), qPrintable(run.out));
    }

    void verifyReportsDamagedEntry()
    {
        const QString folder = path(QStringLiteral("damaged"));
        QVERIFY(QDir().mkpath(folder));
        PackageDraft draft;
        draft.pages = {QStringLiteral("p1.jpg")};
        QVERIFY(WriteTestInfoFile(draft, QDir(folder).filePath(QStringLiteral("TestInfo.Inf"))).ok());
        writeFile(QDir(folder).filePath(QStringLiteral("p1.jpg")), randomBytes(64 * 1024));
        const QString package = path(QStringLiteral("damaged.qtz"));
        QCOMPARE(runTool({QStringLiteral("pack"), folder, package}).code, 0);

        // The random picture makes up nearly all of the file, so its middle lies inside that entry's data.
        QByteArray bytes = readFile(package);
        // XOR with 0x55 always changes the byte, flipping four of its bits; verify must then name
        // the damaged entry and must not print OK.
        bytes[bytes.size() / 2] = static_cast<char>(bytes.at(bytes.size() / 2) ^ 0x55);
        writeFile(package, bytes);

        const ToolRun run = runTool({QStringLiteral("verify"), package});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.contains(QStringLiteral("p1.jpg")), qPrintable(run.out));
        QVERIFY(!run.out.contains(QStringLiteral("OK")));
    }

    void packKeepsTestInfoByteForByte()
    {
        const QString folder = path(QStringLiteral("verbatim"));
        QVERIFY(QDir().mkpath(folder));
        // LF line ends, a stray comment, code page 949 text and no final line end: nothing may be rewritten.
        const QByteArray testInfo = "; hand made\n[info]\ntitle=\xC1\xDF\xB0\xA3  \n[data]\npages=1\nimage1=p1.jpg\n"
                                    "[test]\nmax=1\n1=S:2";
        const QByteArray picture = randomBytes(5000);
        writeFile(QDir(folder).filePath(QStringLiteral("TestInfo.Inf")), testInfo);
        writeFile(QDir(folder).filePath(QStringLiteral("p1.jpg")), picture);
        const QString package = path(QStringLiteral("verbatim.qtz"));
        QCOMPARE(runTool({QStringLiteral("pack"), folder, package}).code, 0);

        // The target is two folder levels that do not exist yet, so extract must create them.
        const QString unpacked = path(QStringLiteral("verbatim-out/new"));
        const ToolRun run = runTool({QStringLiteral("extract"), package, unpacked});
        QCOMPARE(run.code, 0);
        // Both entries must come back exactly as written: the hand-made info file and the random
        // picture.
        QCOMPARE(readFile(QDir(unpacked).filePath(QStringLiteral("TestInfo.Inf"))), testInfo);
        QCOMPARE(readFile(QDir(unpacked).filePath(QStringLiteral("p1.jpg"))), picture);

        const QJsonObject info = parseObject(runTool({QStringLiteral("inspect"), package}).out);
        // inspect reads the title as code page 949 and drops the two trailing blanks, while the
        // packed file itself stays unchanged.
        QCOMPARE(info.value("title").toString(), QStringLiteral("중간"));
    }

    void inspectWithoutTestInfoGivesDefaults()
    {
        const QString folder = path(QStringLiteral("bare"));
        QVERIFY(QDir().mkpath(folder));
        writeFile(QDir(folder).filePath(QStringLiteral("p1.jpg")), randomBytes(10));
        const QString package = path(QStringLiteral("bare.qtz"));
        // pack accepts a folder with no TestInfo.Inf.
        QCOMPARE(runTool({QStringLiteral("pack"), folder, package}).code, 0);

        const ToolRun run = runTool({QStringLiteral("inspect"), package});
        QCOMPARE(run.code, 0);
        const QJsonObject info = parseObject(run.out);
        // Without an info file, inspect falls back to defaults: no questions and four choices.
        QCOMPARE(info.value("pages").toInt(), 1);
        QCOMPARE(info.value("questionCount").toInt(), 0);
        QCOMPARE(info.value("choiceCount").toInt(), 4);
        QCOMPARE(info.value("key").toArray(), QJsonArray());
        QCOMPARE(info.value("entries").toArray(), QJsonArray({QStringLiteral("p1.jpg")}));

        const ToolRun verified = runTool({QStringLiteral("verify"), package});
        QCOMPARE(verified.code, 1);
        // verify, by contrast, fails and names the missing TestInfo.Inf.
        QVERIFY2(verified.out.contains(QStringLiteral("TestInfo.Inf")), qPrintable(verified.out));
    }

    void scoreMarksAnswers()
    {
        const QString package = makeScoringPackage();
        const QString answers = path(QStringLiteral("answers.txt"));
        // The blank after 서울 is part of the answer and makes it wrong.
        writeFile(answers, "3\r\n1,3\n서울 \n");

        const ToolRun run = runTool({QStringLiteral("score"), package, answers});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        // The member order of score's output is fixed and checked on the raw text.
        QCOMPARE(topLevelKeys(run.out), QStringList({"lines", "right", "wrong", "avrg", "qtotal"}));
        const QJsonObject result = parseObject(run.out);
        // Each line reads type|given answer|key answer|O or X. Question 2 is an "A" question, type
        // 3, and question 3 is a "J" question, type 2, so the first fields are 1, 3, 2 and not
        // question numbers.
        QCOMPARE(result.value("lines").toArray(), QJsonArray({QStringLiteral("1|3|3|O"), QStringLiteral("3|1,3|1,3|O"),
                                                              QStringLiteral("2|서울 |서울|X")}));
        QCOMPARE(result.value("right"), QJsonValue(2));
        QCOMPARE(result.value("wrong"), QJsonValue(1));
        // avrg and qtotal are strings; 2 right out of 3 gives 66.67, written as 66.
        QCOMPARE(result.value("avrg"), QJsonValue(QStringLiteral("66")));
        QCOMPARE(result.value("qtotal"), QJsonValue(QStringLiteral("3")));
    }

    void scoreRefusesUnansweredQuestions_data()
    {
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<QString>("expected");

        // A line holding only a blank counts as unanswered, unlike the trailing blank in
        // scoreMarksAnswers, which is part of an answer.
        QTest::newRow("blank line") << QByteArray("3\n \n서울\n") << "question 2 is unanswered";
        // The last line has no line end; two lines leave question 3 unanswered.
        QTest::newRow("fewer lines") << QByteArray("3\r\n1,3") << "question 3 is unanswered";
        QTest::newRow("empty file") << QByteArray() << "question 1 is unanswered";
    }

    void scoreRefusesUnansweredQuestions()
    {
        QFETCH(QByteArray, answers);
        QFETCH(QString, expected);

        const QString package = makeScoringPackage();
        const QString file = path(QStringLiteral("unanswered.txt"));
        writeFile(file, answers);
        const ToolRun run = runTool({QStringLiteral("score"), package, file});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    void scoreRefusesPackageWithoutQuestions()
    {
        const QString folder =
            makeExamFolder(QStringLiteral("no-questions"), "[exam]\ntitle=Survey\n", {QStringLiteral("p1.jpg")});
        const QString package = path(QStringLiteral("no-questions.qtz"));
        // create accepts an exam.ini with no [key] section; only score refuses such a package.
        QCOMPARE(runTool({QStringLiteral("create"), package, QStringLiteral("--from"), folder}).code, 0);
        const QString answers = path(QStringLiteral("one-answer.txt"));
        writeFile(answers, "1\n");

        const ToolRun run = runTool({QStringLiteral("score"), package, answers});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("no questions")), qPrintable(run.err));
    }

    void passwordSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("option") << "option";
        QTest::newRow("environment") << "environment";
        QTest::newRow("settings file") << "settings";
    }

    void passwordSources()
    {
        QFETCH(QString, source);

        const QString password = QStringLiteral("other-secret");
        // The settings file sits in the folder named by ZELTAR_HOME, under [Settings] with the key
        // PackagePassword.
        const QString settingsFile = QDir(home_.path()).filePath(QStringLiteral("zeltar.ini"));
        QStringList prefix;
        if (source == u"option") {
            // The option goes before the command name; an empty value or an option placed after
            // the command is a usage error.
            prefix = {QStringLiteral("--password"), password};
        } else if (source == u"environment") {
            qputenv("ZELTAR_PACKAGE_PASSWORD", password.toUtf8());
        } else {
            writeFile(settingsFile, "[Settings]\nPackagePassword=" + password.toUtf8() + "\n");
        }
        const QString folder = makeExamFolder(QStringLiteral("pw-") + source, "[key]\n1=1\n", {"p1.jpg"});
        const QString package = path(QStringLiteral("pw-%1.qtz").arg(source));
        const ToolRun created = runTool(prefix + QStringList{"create", package, "--from", folder});
        // Cleanup comes before the first QCOMPARE, because a failing comparison returns at once
        // and would leave the password in place for later tests.
        qunsetenv("ZELTAR_PACKAGE_PASSWORD");
        QFile::remove(settingsFile);
        QCOMPARE(created.code, 0);

        // With no password given, the default one is used, which cannot open this package.
        const ToolRun withDefault = runTool({QStringLiteral("inspect"), package});
        QCOMPARE(withDefault.code, 1);
        QVERIFY2(withDefault.err.contains(QStringLiteral("password")), qPrintable(withDefault.err));
        QCOMPARE(runTool({QStringLiteral("--password"), password, QStringLiteral("verify"), package}).code, 0);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");

        // Each row must end with exit code 2, usage text on standard error and nothing on standard
        // output.
        QTest::newRow("no arguments") << QStringList();
        QTest::newRow("unknown command") << QStringList{"frobnicate", "x"};
        QTest::newRow("only options") << QStringList{"--password", "secret"};
        QTest::newRow("password without value") << QStringList{"--password"};
        // An empty password value is treated as a usage error, not as a password.
        QTest::newRow("password then command") << QStringList{"--password", "", "inspect", "x.qtz"};
        QTest::newRow("unknown global option") << QStringList{"--verbose", "inspect", "x.qtz"};
        QTest::newRow("inspect without package") << QStringList{"inspect"};
        QTest::newRow("inspect with two") << QStringList{"inspect", "a.qtz", "b.qtz"};
        QTest::newRow("extract one argument") << QStringList{"extract", "a.qtz"};
        QTest::newRow("score one argument") << QStringList{"score", "a.qtz"};
        QTest::newRow("create without --from") << QStringList{"create", "out.qtz"};
        QTest::newRow("--from without value") << QStringList{"create", "out.qtz", "--from"};
        // --from belongs to create only, so giving it to pack is a usage error.
        QTest::newRow("option of another command") << QStringList{"pack", "dir", "out.qtz", "--from", "dir"};
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);

        const ToolRun run = runTool(args);
        QCOMPARE(run.code, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(QStringLiteral("Usage: zeltar-pack")), qPrintable(run.err));
    }

    void helpGoesToStdout()
    {
        const ToolRun run = runTool({QStringLiteral("--help")});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.startsWith(QStringLiteral("Usage: zeltar-pack")));
        QVERIFY(run.err.isEmpty());
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");

        // Names are relative here; badInput turns them into paths inside work_ before the run.
        QTest::newRow("not a zip") << QStringList{"inspect", "text.qtz"} << "not a ZIP";
        QTest::newRow("missing package") << QStringList{"inspect", "absent.qtz"} << "absent.qtz";
        // score.qtz was made with the default password, so "wrong" cannot open it.
        QTest::newRow("wrong password") << QStringList{"--password", "wrong", "inspect", "score.qtz"} << "password";
        QTest::newRow("verify missing package") << QStringList{"verify", "absent.qtz"} << "absent.qtz";
        QTest::newRow("missing answers") << QStringList{"score", "score.qtz", "absent.txt"} << "absent.txt";
        QTest::newRow("answers not UTF-8") << QStringList{"score", "score.qtz", "cp949.txt"} << "UTF-8";
        QTest::newRow("answers past the last question") << QStringList{"score", "score.qtz", "long.txt"} << "line 4";
        QTest::newRow("pack missing folder") << QStringList{"pack", "absent", "out.qtz"} << "absent";
        QTest::newRow("create from missing folder") << QStringList{"create", "out.qtz", "--from", "absent"} << "absent";
    }

    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);

        // Makes sure score.qtz exists whichever row runs first.
        makeScoringPackage();
        writeFile(path(QStringLiteral("text.qtz")), "just some text, not an archive\n");
        // The third line is not UTF-8, so score must refuse the whole file.
        writeFile(path(QStringLiteral("cp949.txt")), "3\n1,3\n\xBC\xAD\xBF\xEF\n");
        writeFile(path(QStringLiteral("long.txt")), "3\n1,3\n서울\n4\n");
        for (QString& arg : args) {
            // Any argument containing a dot, plus the folder name "absent", becomes a path in
            // work_; command names and "wrong" have no dot and stay as given.
            if (arg.contains(u'.') || arg == u"absent") {
                arg = path(arg);
            }
        }
        const ToolRun run = runTool(args);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("zeltar-pack: ")), qPrintable(run.err));
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        // The rows that fail pack or create must leave no out.qtz behind.
        QVERIFY(!QFile::exists(path(QStringLiteral("out.qtz"))));
    }
};

// Builds a main that creates a QCoreApplication, with no GUI, before running the slots.
QTEST_GUILESS_MAIN(TestPackTool)
#include "TestPackTool.moc"
