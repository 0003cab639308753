/*
 * Tests ScoreOutbox, which writes encoded forms as files and reads them back with damage
 * detection. It also lists pending files oldest first, moves damaged ones aside under a .bad name
 * and reports when its folder is unusable. The shared form mixes non-ASCII text, a bar and CRLF
 * inside a value, raw 0x00 and 0xFF bytes and an empty value. Reading it back unchanged therefore
 * shows the file format keeps arbitrary bytes.
 */
#include "app/Cp949.h"
#include "scoring/ScoreOutbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

EncodedFormFields koreanForm()
{
    // Values are raw bytes. SA1 is built with an explicit length of 2 so its leading NUL byte is
    // kept, and OX1 checks that an empty value survives.
    return {{"cmd", "run"},
            {"guid", "0123456789ABCDEF0123456789ABCDEF_20260309080507"},
            {"title", Cp949::encode(QStringLiteral("국어 시험"))},
            {"userid", "u01"},
            {"A1", Cp949::encode(QStringLiteral("서울|부산\r\n"))},
            {"SA1", QByteArray("\x00\xFF", 2)},
            {"OX1", QByteArray()}};
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // Returns an empty array for a file that cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QVERIFY and QCOMPARE return from this helper on failure, which marks the current test as
    // failed.
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestScoreOutbox : public QObject
{
    Q_OBJECT

private slots:
    void keptFormReadsBackByteForByte()
    {
        QTemporaryDir home;
        const ScoreOutbox outbox(ScoreOutbox::folderOf(home.path() + u'/'));
        const Result<QString> path = outbox.keep(koreanForm());
        QVERIFY2(path.ok(), qPrintable(path.error()));
        // folderOf(home + "/") places records in an Outbox subfolder, each file with the .score
        // suffix.
        QVERIFY(path.value().startsWith(home.path() + QStringLiteral("/Outbox/")));
        QVERIFY(path.value().endsWith(QStringLiteral(".score")));
        const Result<EncodedFormFields> read = ScoreOutbox::read(path.value());
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read.value(), koreanForm());
        // valueOf decodes a stored value back to text, and gives an empty string for a field that
        // is absent.
        QCOMPARE(ScoreOutbox::valueOf(read.value(), "title"), QStringLiteral("국어 시험"));
        QCOMPARE(ScoreOutbox::valueOf(read.value(), "userid"), QStringLiteral("u01"));
        QCOMPARE(ScoreOutbox::valueOf(read.value(), "missing"), QString());
        // Nothing else is left behind: no temporary file of the atomic write.
        QCOMPARE(QDir(outbox.folder()).entryList(QDir::Files).size(), 1);
    }

    void pendingListsOldestFirstAndSkipsSetAside()
    {
        QTemporaryDir home;
        // Here the home folder itself serves as the outbox, with no Outbox subfolder.
        const ScoreOutbox outbox(home.path());
        const QString first = outbox.keep({{"n", "1"}}).value();
        // The 2 ms pauses keep the three records' times distinct, so the pending order is the keep
        // order.
        QTest::qWait(2);
        const QString second = outbox.keep({{"n", "2"}}).value();
        QTest::qWait(2);
        const QString third = outbox.keep({{"n", "3"}}).value();
        QCOMPARE(outbox.pending(), (QStringList{first, second, third}));

        // setAside renames the file to path + ".bad", which pending() no longer lists. remove then
        // drops a record outright.
        const QString aside = ScoreOutbox::setAside(second);
        QCOMPARE(aside, second + QStringLiteral(".bad"));
        QVERIFY(QFile::exists(aside));
        QCOMPARE(outbox.pending(), (QStringList{first, third}));
        QVERIFY(ScoreOutbox::remove(first));
        QCOMPARE(outbox.pending(), QStringList{third});
    }

    // Damage kinds: 0 empties the file, 1 cuts the last 9 bytes, 2 flips one bit (0x20) of the
    // middle byte, 3 appends 3 bytes, 4 replaces the file with text that looks like a form.
    void damagedRecordIsRefused_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("empty file") << 0;
        QTest::newRow("cut short") << 1;
        QTest::newRow("one byte changed") << 2;
        QTest::newRow("garbage appended") << 3;
        QTest::newRow("not a record") << 4;
    }

    void damagedRecordIsRefused()
    {
        QFETCH(int, damage);
        QTemporaryDir home;
        const ScoreOutbox outbox(home.path());
        const QString path = outbox.keep(koreanForm()).value();
        QByteArray bytes = contentsOf(path);
        switch (damage) {
        case 0:
            bytes.clear();
            break;
        case 1:
            bytes.chop(9);
            break;
        case 2:
            // Even a single changed bit in the middle must be detected when the record is read.
            bytes[bytes.size() / 2] = static_cast<char>(bytes.at(bytes.size() / 2) ^ 0x20);
            break;
        case 3:
            bytes.append("xyz");
            break;
        default:
            bytes = "cmd=run&guid=G1\n";
            break;
        }
        overwrite(path, bytes);
        const Result<EncodedFormFields> read = ScoreOutbox::read(path);
        QVERIFY(!read.ok());
        // The error message names the file, so a log entry can point at it.
        QVERIFY(read.error().contains(path));
    }

    void setAsideNeverOverwritesAnEarlierOne()
    {
        QTemporaryDir home;
        const ScoreOutbox outbox(home.path());
        const QString path = outbox.keep(koreanForm()).value();
        // A .bad file already sits where setAside would put the record.
        overwrite(path + QStringLiteral(".bad"), "earlier");
        const QString aside = ScoreOutbox::setAside(path);
        QVERIFY(!aside.isEmpty());
        // The record goes to a different name, the earlier .bad keeps its bytes, and the moved
        // file still reads as a valid record.
        QVERIFY(aside != path + QStringLiteral(".bad"));
        QCOMPARE(contentsOf(path + QStringLiteral(".bad")), QByteArray("earlier"));
        QVERIFY(ScoreOutbox::read(aside).ok());
    }

    void unwritableFolderGivesAnError()
    {
        QTemporaryDir home;
        const QString blocker = home.filePath(QStringLiteral("Outbox"));
        // A plain file named Outbox blocks the folder from being created.
        overwrite(blocker, "a file where the folder should be");
        const ScoreOutbox outbox(blocker);
        const Result<QString> path = outbox.keep(koreanForm());
        QVERIFY(!path.ok());
        QVERIFY(!path.error().isEmpty());
        // An unusable folder gives an error from keep and an empty pending list.
        QVERIFY(outbox.pending().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScoreOutbox)
#include "TestScoreOutbox.moc"
