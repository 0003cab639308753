/*
 * Tests the shared helpers: one-based field extraction from delimited text, clearing the files out
 * of a folder, generating GUID hex strings, and appending time-stamped lines to a log file. The
 * log path is process-wide state set with SetLogFilePath, so each log test sets it first and
 * resets it to empty at the end, which keeps later writes from going to a deleted temporary
 * folder.
 */
#include "app/SharedHelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestSharedHelpers : public QObject
{
    Q_OBJECT

private slots:
    void extractField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");

        // Fields are counted from 1. Index 0, an index past the end and an empty field all give an
        // empty string, and text without the delimiter is field 1 in full.
        QTest::newRow("first") << "a,b,c"
                               << "," << 1 << "a";
        QTest::newRow("last") << "a,b,c"
                              << "," << 3 << "c";
        QTest::newRow("past the end") << "a,b,c"
                                      << "," << 4 << "";
        QTest::newRow("empty middle") << "a,,c"
                                      << "," << 2 << "";
        QTest::newRow("trailing delimiter") << "a,"
                                            << "," << 2 << "";
        QTest::newRow("no delimiter") << "abc"
                                      << "," << 1 << "abc";
        QTest::newRow("empty text") << ""
                                    << "," << 1 << "";
        QTest::newRow("index zero") << "a,b"
                                    << "," << 0 << "";
        QTest::newRow("key line letter") << "S:3:5"
                                         << ":" << 1 << "S";
        // Only that one field comes back: field 2 of S:3:5 is 3, not 3:5.
        QTest::newRow("key line answer drops after second colon") << "S:3:5"
                                                                  << ":" << 2 << "3";
        QTest::newRow("result line") << "1|3|3|O"
                                     << "|" << 4 << "O";
        QTest::newRow("hangul") << "J:서울"
                                << ":" << 2 << "서울";
    }
    void extractField()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(int, index);
        QFETCH(QString, expected);
        // Only the first character of the delimiter column is passed, because ExtractField takes a
        // single character.
        QCOMPARE(ExtractField(text, delimiter.at(0), index), expected);
    }

    void clearFolderDeletesFilesButKeepsSubfolders()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkdir(QStringLiteral("keep")));
        for (const QString& name :
             {QStringLiteral("a.jpg"), QStringLiteral(".hidden"), QStringLiteral("keep/inner.txt")}) {
            QFile f(root.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // A file limited to owner read must also be gone afterwards.
        QFile readOnly(root.filePath(QStringLiteral("ro.txt")));
        QVERIFY(readOnly.open(QIODevice::WriteOnly));
        readOnly.close();
        QVERIFY(readOnly.setPermissions(QFileDevice::ReadOwner));

        ClearFolder(dir.path());

        // Only the top-level files are removed, hidden ones included; the subfolder and the file
        // inside it stay.
        QCOMPARE(root.entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("keep/inner.txt"))));
    }

    // Passes if ClearFolder simply returns for a folder that does not exist.
    void clearFolderOnMissingFolderDoesNothing() { ClearFolder(QStringLiteral("/nonexistent/zeltar/folder")); }

    void newGuidHexIsThirtyTwoUpperHexDigitsAndUnique()
    {
        // 32 upper-case hex digits with no dashes or braces, and 100 calls must give 100 distinct
        // values.
        const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
        QSet<QString> seen;
        for (int i = 0; i < 100; ++i) {
            const QString guid = NewGuidHex();
            QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
            seen.insert(guid);
        }
        QCOMPARE(seen.size(), 100);
    }

    void writeLogAppendsStampedLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zeltar.Log"));
        SetLogFilePath(path);
        WriteLog(QStringLiteral(" * 성적 기록중 에러 발생 : timeout"));
        WriteLog(QStringLiteral("second"));
        SetLogFilePath({});

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Each line ends with CR LF, so splitting on LF leaves a CR at the end of each line, which
        // the stamp pattern expects.
        QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last line end
        // Stamp: year/month/day, then hour:minute:second, then " - " and the message.
        const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2} - second\r$"));
        // Only the ASCII second line is matched; the first line holds Hangul, which fromLatin1
        // would not read correctly.
        QVERIFY2(stamp.match(QString::fromLatin1(lines.at(1))).hasMatch(), lines.at(1).constData());
    }

    void writeLogIgnoresUnwritableFile()
    {
        // Writing under a folder that does not exist must neither fail the test nor crash.
        SetLogFilePath(QStringLiteral("/nonexistent/zeltar/x.Log"));
        WriteLog(QStringLiteral("lost quietly"));
        SetLogFilePath({});
    }
};

QTEST_GUILESS_MAIN(TestSharedHelpers)
#include "TestSharedHelpers.moc"
