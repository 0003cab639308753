/*
 * Checks the desktop file-type registration against a temporary home folder. The tests cover the
 * MIME package file and the desktop entry it writes, the changed flag on repeated writes, and an
 * error when the folder cannot be written. One test runs the system MIME tool on the output when
 * that tool is installed. Data-driven rows also pin the quoting of the entry's Exec line and the
 * values BrowserEmulationValue returns for each mode.
 */
#include "app/BrowserEmulation.h"
#include "app/FileAssociation.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tests run the cache tools themselves, never in the background behind their own back.
constexpr DesktopCaches kLeaveCaches = DesktopCaches::Leave;

// Gives an empty array when the file cannot be opened, so a missing file fails the contains checks
// that follow.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFileAssociation : public QObject
{
    Q_OBJECT

private slots:
    void writesMimeTypeAndDesktopEntry()
    {
        QTemporaryDir home;
        bool changed = false;
        // The type is passed as "QTZ" but the written glob is lower case "*.qtz".
        QVERIFY(RegisterFileTypeXdg(home.path(), QStringLiteral("QTZ"), QStringLiteral("/opt/zeltar/zeltar-exam"),
                                    &changed, kLeaveCaches)
                    .ok());
        QVERIFY(changed);
        const QByteArray mime = readFile(home.filePath(QStringLiteral("mime/packages/zeltar-exam-qtz.xml")));
        QVERIFY(mime.contains("type=\"application/x-zeltar-qtz\""));
        QVERIFY(mime.contains("pattern=\"*.qtz\""));
        const QString entry =
            QString::fromUtf8(readFile(home.filePath(QStringLiteral("applications/zeltar-exam.desktop"))));
        QVERIFY(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
        // The program path is written quoted and followed by the %f file placeholder.
        QVERIFY(entry.contains(QStringLiteral("\nExec=\"/opt/zeltar/zeltar-exam\" %f\n")));
        QVERIFY(entry.contains(QStringLiteral("\nMimeType=application/x-zeltar-qtz;\n")));
        QVERIFY(entry.contains(QStringLiteral("\nType=Application\n")));
    }

    void writingAgainChangesNothing()
    {
        QTemporaryDir home;
        const QString exe = QStringLiteral("/opt/zeltar/zeltar-exam");
        // A null changed pointer is accepted; here only the file contents matter.
        QVERIFY(RegisterFileTypeXdg(home.path(), QStringLiteral("QTZ"), exe, nullptr, kLeaveCaches).ok());
        const QString entryPath = home.filePath(QStringLiteral("applications/zeltar-exam.desktop"));
        const QByteArray first = readFile(entryPath);
        // Starts as true so the check below proves the call clears it when nothing differs.
        bool changed = true;
        QVERIFY(RegisterFileTypeXdg(home.path(), QStringLiteral("QTZ"), exe, &changed, kLeaveCaches).ok());
        QVERIFY(!changed);
        QCOMPARE(readFile(entryPath), first);

        // A moved program rewrites the entry.
        QVERIFY(RegisterFileTypeXdg(home.path(), QStringLiteral("QTZ"), QStringLiteral("/usr/bin/zeltar-exam"),
                                    &changed, kLeaveCaches)
                    .ok());
        QVERIFY(changed);
        QVERIFY(readFile(entryPath).contains("Exec=\"/usr/bin/zeltar-exam\" %f"));
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        // A plain file stands in the place of the home folder, so the registration cannot create
        // its subfolders there.
        const QString notAFolder = dir.filePath(QStringLiteral("file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Status status =
            RegisterFileTypeXdg(notAFolder, QStringLiteral("QTZ"), QStringLiteral("/x"), nullptr, kLeaveCaches);
        QVERIFY(!status.ok());
        // A failure must also carry a message, not just a false status.
        QVERIFY(!status.error().isEmpty());
    }

    void mimeDatabaseAcceptsThePackage()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (tool.isEmpty()) {
            // The rest needs the real tool, so machines without it skip instead of failing.
            QSKIP("update-mime-database is not installed");
        }
        QTemporaryDir home;
        QVERIFY(
            RegisterFileTypeXdg(home.path(), QStringLiteral("QTZ"), QStringLiteral("/x"), nullptr, kLeaveCaches).ok());
        // The tool must accept the written package and exit with 0.
        QCOMPARE(QProcess::execute(tool, {home.filePath(QStringLiteral("mime"))}), 0);
        const QByteArray globs = readFile(home.filePath(QStringLiteral("mime/globs2")));
        // On failure the globs file's contents are printed, which shows what the tool made of the
        // package.
        QVERIFY2(globs.contains("application/x-zeltar-qtz:*.qtz"), globs.constData());
    }

    void execLineQuotesAnyPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/z/zeltar-exam"
                               << "\"/opt/z/zeltar-exam\" %f";
        QTest::newRow("blank") << "/home/kim/My Apps/zeltar-exam"
                               << "\"/home/kim/My Apps/zeltar-exam\" %f";
        // Each double quote, dollar sign and backtick gets two backslashes in front of it.
        QTest::newRow("quote, dollar, backtick") << "/a\"b$c`d/z"
                                                 << "\"/a\\\\\"b\\\\$c\\\\`d/z\" %f";
        // A single backslash in the path becomes four in the Exec line.
        QTest::newRow("backslash") << "/a\\b/z"
                                   << "\"/a\\\\\\\\b/z\" %f";
        // A percent sign is doubled, so it is not read as a field code like %f.
        QTest::newRow("percent") << "/50%/z"
                                 << "\"/50%%/z\" %f";
        // Non-ASCII characters pass through unchanged.
        QTest::newRow("Korean") << QStringLiteral("/home/김/z") << QStringLiteral("\"/home/김/z\" %f");
    }

    void execLineQuotesAnyPath()
    {
        QFETCH(QString, path);
        QTEST(DesktopExecLine(path), "exec");
    }

    void browserEmulationValues_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("value");
        QTest::newRow("1") << 1 << 7000;
        QTest::newRow("2") << 2 << 8888;
        QTest::newRow("3") << 3 << 9999;
        QTest::newRow("4") << 4 << 10001;
        QTest::newRow("5") << 5 << 11000;
        QTest::newRow("6") << 6 << 11001;
        // Modes outside 1 to 6, such as 7 and -1, give the same value as mode 4.
        QTest::newRow("7") << 7 << 10001;
        QTest::newRow("-1") << -1 << 10001;
    }

    void browserEmulationValues()
    {
        QFETCH(int, mode);
        QTEST(BrowserEmulationValue(mode), "value");
    }
};

// Nothing here shows a window, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestFileAssociation)
#include "TestFileAssociation.moc"
