/*
 * Runs the webapp command line through RunWebappCommand in-process, and for the serve command as a
 * child process. run collects both output streams and the exit code into a Run. Each test works on
 * a sqlite database z.db and a data folder inside one QTemporaryDir, which lives as long as the
 * test object. cleanup deletes both between tests, so every test starts with no users or packages.
 * Tests cover user add, approve and list, the usage-error exit codes, demo seeding and the serve
 * lifecycle.
 */
#include "WebTestKit.h"

#include "command/WebappCommandLine.h"
#include "demo/DemoSeeder.h"
#include "package/PackageArchive.h"
#include "package/TestInfoReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace webapp;

namespace {

// Outcome of one command. code stays -1 until the command has returned.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run run(const QStringList& arguments)
{
    Run result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.code = RunWebappCommand(arguments, out, err);
    // QTextStream buffers its writes, so flushing before copying result out makes the strings hold
    // everything the command wrote.
    out.flush();
    err.flush();
    return result;
}

} // namespace

class TestWebCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    // The "sqlite:" prefix plus a file path is the --db form that Store::open accepts below.
    QString database() const { return QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("z.db")); }

private slots:
    void init() { QVERIFY(folder.isValid()); }

    void cleanup()
    {
        QFile::remove(folder.filePath(QStringLiteral("z.db")));
        QDir(folder.filePath(QStringLiteral("data"))).removeRecursively();
    }

    // Adds a user, checks that a second add and a second approve fail, and checks the list output.
    void userAddApproveAndList()
    {
        const QStringList add = {QStringLiteral("user"),       QStringLiteral("add"),
                                 QStringLiteral("--db"),       database(),
                                 QStringLiteral("--id"),       QStringLiteral("park"),
                                 QStringLiteral("--password"), QStringLiteral("pw123456"),
                                 QStringLiteral("--level"),    QStringLiteral("X"),
                                 QStringLiteral("--name"),     QStringLiteral("박지성"),
                                 QStringLiteral("--school"),   QStringLiteral("한빛중"),
                                 QStringLiteral("--class"),    QStringLiteral("3-2"),
                                 QStringLiteral("--academy"),  QStringLiteral("한빛학원"),
                                 QStringLiteral("--group"),    QStringLiteral("g1")};
        Run added = run(add);
        QCOMPARE(added.code, 0);
        QVERIFY(added.out.contains(QLatin1String("added park")));
        // The password given on the command line must not appear in the output.
        QVERIFY(!added.out.contains(QLatin1String("pw123456")));
        QCOMPARE(run(add).code, 1); // the id is taken

        const QStringList approve = {QStringLiteral("user"), QStringLiteral("approve"), QStringLiteral("park"),
                                     QStringLiteral("--db"), database()};
        QCOMPARE(run(approve).code, 0);
        // The second approve fails because park is no longer waiting for approval.
        QCOMPARE(run(approve).code, 1); // no longer waiting

        const Run listed = run({QStringLiteral("user"), QStringLiteral("list"), QStringLiteral("--db"), database()});
        QCOMPARE(listed.code, 0);
        // The list shows level M although --level X was given, so this line checks the stored
        // level, not the one requested. Fields are tab-separated in the order id, level, group,
        // name, school, class, academy.
        QVERIFY2(listed.out.contains(QStringLiteral("park\tM\tg1\t박지성\t한빛중\t3-2\t한빛학원")),
                 qPrintable(listed.out));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        // Exit codes: 2 for usage errors, 1 for a runtime failure such as an unreadable database,
        // 0 for help.
        QTest::newRow("nothing") << QStringList() << 2;
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2;
        QTest::newRow("add without id") << QStringList{QStringLiteral("user"), QStringLiteral("add"),
                                                       QStringLiteral("--password"), QStringLiteral("x")}
                                        << 2;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("user"), QStringLiteral("list"),
                                                       QStringLiteral("--colour"), QStringLiteral("red")}
                                        << 2;
        QTest::newRow("option without value")
            << QStringList{QStringLiteral("user"), QStringLiteral("list"), QStringLiteral("--db")} << 2;
        QTest::newRow("approve without id") << QStringList{QStringLiteral("user"), QStringLiteral("approve")} << 2;
        QTest::newRow("bad listen address")
            << QStringList{QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("localhost")} << 2;
        QTest::newRow("bad database") << QStringList{QStringLiteral("user"), QStringLiteral("list"),
                                                     QStringLiteral("--db"), QStringLiteral("mysql://x/y")}
                                      << 1;
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        const Run result = run(arguments);
        QCOMPARE(result.code, code);
        // A successful run must print something on stdout, and a failing one must explain itself
        // on stderr.
        QVERIFY(!(code == 0 ? result.out : result.err).trimmed().isEmpty());
    }

    void demoSeedsAccountsAndTwoExams()
    {
        const QStringList demo = {QStringLiteral("demo"), QStringLiteral("--db"), database(), QStringLiteral("--data"),
                                  folder.filePath(QStringLiteral("data"))};
        const Run seeded = run(demo);
        QCOMPARE(seeded.code, 0);
        QVERIFY(seeded.out.contains(QStringLiteral("student1 / student1234")));
        QVERIFY(seeded.out.contains(QStringLiteral("teacher1 / teacher1234")));
        // The second seeding still succeeds, and the count of 2 below shows it replaced the
        // earlier data.
        QCOMPARE(run(demo).code, 0); // seeding again replaces, it does not add

        Result<std::unique_ptr<Store>> store = Store::open(database());
        QVERIFY(store);
        const Result<PackagePage> packages = store.value()->listPackages(kDemoGroup, {}, 0, 10);
        QCOMPARE(packages->total, 2);
        QCOMPARE(store.value()->findUser(kDemoStudentId).value()->level, QStringLiteral("M"));
        QCOMPARE(store.value()->findUser(kDemoTeacherId).value()->level, QStringLiteral("T"));
        // The IMG exam gets audio only when both espeak-ng and lame are found on PATH. The check
        // below expects exactly that.
        const bool canSpeak = !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() &&
                              !QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty();
        QStringList kinds;
        for (const PackageRecord& package : packages->rows) {
            PackageReader reader;
            const QString path =
                folder.filePath(QStringLiteral("data/packages/%1-%2.qtz").arg(package.id).arg(package.revision));
            QVERIFY2(reader.open(path, DefaultPackagePassword()), qPrintable(path));
            QVERIFY(reader.verifyAll().isEmpty());
            const Result<TestInfoContent> info =
                ReadTestInfoBytes(reader.read(reader.indexOf(QStringLiteral("TestInfo.Inf"))).value());
            QVERIFY(info);
            QCOMPARE(info->info.guid, package.guid);
            QCOMPARE(info->questionCount, 5);
            kinds.append(info->info.pageKind);
            if (info->info.pageKind == QLatin1String("IMG")) {
                QCOMPARE(info->info.pages, 2);
                QCOMPARE(!info->info.audio.isEmpty(), canSpeak);
                if (canSpeak) {
                    // Accepts an MP3 that starts with an ID3 tag or with a 0xFF frame-sync byte.
                    QVERIFY(reader.read(reader.indexOf(info->info.audio))->startsWith("ID3") ||
                            (reader.read(reader.indexOf(info->info.audio))->at(0) & 0xff) == 0xff);
                }
            }
        }
        // Sorting removes any dependence on row order. One IMG exam and one PDF exam must exist.
        kinds.sort();
        QCOMPARE(kinds, QStringList({QStringLiteral("IMG"), QStringLiteral("PDF")}));
    }

    void serveRunsUntilTerminated()
    {
        QProcess server;
        server.setProgram(QStringLiteral(ZELTAR_WEBAPP_BINARY));
        // Port 0 makes the system choose a free port, which the banner then reports.
        server.setArguments({QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                             QStringLiteral("--db"), database(), QStringLiteral("--data"),
                             folder.filePath(QStringLiteral("data"))});
        server.start();
        QVERIFY(server.waitForStarted());
        QString banner;
        // Reads stdout until the first newline, waiting up to 30 s for each chunk. If the banner
        // never arrives, the regex check below fails.
        while (!banner.contains(u'\n') && server.waitForReadyRead(30000)) {
            banner += QString::fromUtf8(server.readAllStandardOutput());
        }
        const QRegularExpressionMatch port =
            QRegularExpression(QStringLiteral("serving http://127\\.0\\.0\\.1:(\\d+)/webapp/")).match(banner);
        QVERIFY2(port.hasMatch(), qPrintable(banner));
        httplib::Client client("127.0.0.1", port.captured(1).toInt());
        const httplib::Result pong = client.Get("/webapp/ping");
        QVERIFY(pong);
        QCOMPARE(pong->body, std::string("pong"));
        // After terminate, the server must shut down normally with code 0 and must have logged the
        // ping request on stderr.
        server.terminate();
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        QVERIFY(QString::fromUtf8(server.readAllStandardError()).contains(QLatin1String("GET /webapp/ping 200")));
    }
};

QTEST_GUILESS_MAIN(TestWebCommands)
#include "TestWebCommands.moc"
