/*
 * Checks RecordInDataBank, which copies an exam package into the DataBank folder under a base
 * folder. It indexes the copy in DataBank.Ini under the exam's guid, with an info key of
 * title|grade and a file key naming the copy. The base folder is passed with a trailing slash
 * because paths are built by appending names to it. Korean names check that non-ASCII file names
 * and values pass through.
 */
#include "app/IniProfile.h"
#include "package/DataBank.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDataBank : public QObject
{
    Q_OBJECT

private slots:
    void recordsCopyAndIndexOnce()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const QString package = dir.filePath(QStringLiteral("국어 1회.QTZ"));
        writeFile(package, "package bytes");
        TestInfoType info;
        info.guid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        info.title = QStringLiteral("국어");
        info.grade = QStringLiteral("고1");

        QVERIFY(RecordInDataBank(folder, package, info).ok());
        info.title = QStringLiteral("국어 개정");
        QVERIFY(RecordInDataBank(folder, package, info).ok());

        // Recording the same exam twice leaves a single copy in DataBank.
        QCOMPARE(QDir(folder + QStringLiteral("DataBank")).entryList(QDir::Files),
                 QStringList{QStringLiteral("국어 1회.QTZ")});
        QFile index(folder + QStringLiteral("DataBank.Ini"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray bytes = index.readAll();
        // The guid occurs exactly twice, once as the key in the info section and once in the file
        // section, so the second record replaced the entries instead of adding more.
        QCOMPARE(bytes.count(info.guid.toLatin1()), 2);
        const IniProfile ini = IniProfile::fromBytes(bytes);
        // The info value follows the latest title.
        QCOMPARE(ini.readString(QStringLiteral("info"), info.guid), QStringLiteral("국어 개정|고1"));
        QCOMPARE(ini.readString(QStringLiteral("file"), info.guid), QStringLiteral("국어 1회.QTZ"));
    }

    void withoutGuidNothingIsRecorded()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const QString package = dir.filePath(QStringLiteral("x.QTZ"));
        writeFile(package, "x");
        // A default TestInfoType has no guid; that counts as success but writes neither the index
        // nor a copy.
        QVERIFY(RecordInDataBank(folder, package, TestInfoType{}).ok());
        QVERIFY(!QFile::exists(folder + QStringLiteral("DataBank.Ini")));
        QVERIFY(!QFile::exists(folder + QStringLiteral("DataBank/x.QTZ")));
    }

    void packageAlreadyInDataBankIsNotLost()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        QVERIFY(QDir().mkpath(folder + QStringLiteral("DataBank")));
        const QString package = folder + QStringLiteral("DataBank/x.QTZ");
        writeFile(package, "keep me");
        TestInfoType info;
        info.guid = QStringLiteral("G");
        // The package already lies at its DataBank path, so recording it must keep its bytes.
        QVERIFY(RecordInDataBank(folder, package, info).ok());
        QFile kept(package);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
    }

    void unwritableIndexIsReported()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const QString package = dir.filePath(QStringLiteral("x.QTZ"));
        writeFile(package, "x");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("DataBank.Ini"))); // a folder where the file should be
        TestInfoType info;
        info.guid = QStringLiteral("G");
        // The failed index write comes back as a failed Result, not as success.
        QVERIFY(!RecordInDataBank(folder, package, info).ok());
    }

private:
    // Writes bytes to path, creating or truncating the file.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

QTEST_GUILESS_MAIN(TestDataBank)
#include "TestDataBank.moc"
