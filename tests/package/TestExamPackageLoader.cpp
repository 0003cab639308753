/*
 * Checks LoadExamPackageFiles, which opens a password-protected exam package, unpacks it into Data
 * under a base folder and stores the package there as TestData.Zip. The same call records the
 * package in the data bank and reports progress through an optional callback. MakeTestPackage
 * builds packages with a given guid and question count and gives an empty path on failure. Files
 * left in Data by an earlier load are gone after the next one, and a failed load leaves neither
 * TestInfo.Inf nor DataBank.Ini behind.
 */
#include "../PackageTestSupport.h"

#include "app/IniProfile.h"
#include "package/ExamPackageLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestExamPackageLoader : public QObject
{
    Q_OBJECT

private slots:
    void loadsIntoDataAndRecordsIt()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + QStringLiteral("/home/");
        QDir().mkpath(base);
        const QString package = MakeTestPackage(dir.path(), QStringLiteral("국어.QTZ"), QStringLiteral("G1"), 20);
        QVERIFY(!package.isEmpty());
        QList<int> steps;
        const Result<LoadedExamPackage> loaded = LoadExamPackageFiles(
            package, base, kTestPackagePassword, [&steps](int position) { steps.append(position); });
        QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
        QCOMPARE(loaded->content.info.guid, QStringLiteral("G1"));
        QCOMPARE(loaded->content.questionCount, 20);
        QVERIFY(loaded->dataBankStatus.ok());
        QCOMPARE(steps.first(), 0);
        QCOMPARE(steps.last(), 100);
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));

        QStringList unpacked = QDir(base + QStringLiteral("Data")).entryList(QDir::Files);
        unpacked.sort();
        // Data holds the unpacked TestInfo.Inf and page picture plus the package itself as
        // TestData.Zip.
        QCOMPARE(unpacked, (QStringList{QStringLiteral("TestData.Zip"), QStringLiteral("TestInfo.Inf"),
                                        QStringLiteral("page1.png")}));
        QVERIFY(QFile::exists(base + QStringLiteral("DataBank/국어.QTZ")));
        const Result<IniProfile> bank = IniProfile::load(base + QStringLiteral("DataBank.Ini"));
        QVERIFY(bank.ok());
        // The info value is the title and grade read from the package, joined by |.
        QCOMPARE(bank->readString(QStringLiteral("info"), QStringLiteral("G1")), QStringLiteral("국어 국어.QTZ|고1"));
    }

    void secondPackageReplacesTheFirst()
    {
        QTemporaryDir dir;
        // base is not created beforehand here, so the load has to make it.
        const QString base = dir.path() + QStringLiteral("/home/");
        const QString first = MakeTestPackage(dir.path(), QStringLiteral("a.QTZ"), QStringLiteral("GA"), 3);
        QVERIFY(LoadExamPackageFiles(first, base, kTestPackagePassword).ok());
        // A stray file in Data must be gone after the next load.
        QVERIFY(WriteTestFile(base + QStringLiteral("Data/left-over.txt"), "x"));
        const QString second = MakeTestPackage(dir.path(), QStringLiteral("b.QTZ"), QStringLiteral("GB"), 5);
        const Result<LoadedExamPackage> loaded = LoadExamPackageFiles(second, base, kTestPackagePassword);
        QVERIFY(loaded.ok());
        QCOMPARE(loaded->content.info.guid, QStringLiteral("GB"));
        QVERIFY(!QFile::exists(base + QStringLiteral("Data/left-over.txt")));
        QFile copy(base + QStringLiteral("Data/TestData.Zip"));
        QFile original(second);
        QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        // TestData.Zip is a byte-for-byte copy of the second package.
        QCOMPARE(copy.readAll(), original.readAll());
    }

    void packageInsideDataIsNotLost()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + QStringLiteral("/home/");
        QDir().mkpath(base + QStringLiteral("Data"));
        // The package lies inside the Data folder that a load empties, yet it must still be read.
        const QString package =
            MakeTestPackage(base + QStringLiteral("Data"), QStringLiteral("in.QTZ"), QStringLiteral("GI"), 2);
        QVERIFY(!package.isEmpty());
        const Result<LoadedExamPackage> loaded = LoadExamPackageFiles(package, base, kTestPackagePassword);
        QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
        QCOMPARE(loaded->content.info.guid, QStringLiteral("GI"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("not an archive") << "garbage";
    }

    void failures()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString base = dir.path() + QStringLiteral("/home/");
        QString package = dir.filePath(QStringLiteral("x.QTZ"));
        // Each kind prepares a bad input: missing leaves no file at the path, password builds a
        // real package with another password, and garbage writes plain text.
        if (kind == QLatin1String("password")) {
            package = MakeTestPackage(dir.path(), QStringLiteral("x.QTZ"), QStringLiteral("GX"), 1,
                                      QStringLiteral("another password"));
        } else if (kind == QLatin1String("garbage")) {
            QVERIFY(WriteTestFile(package, "this is no zip"));
        }
        const Result<LoadedExamPackage> loaded = LoadExamPackageFiles(package, base, kTestPackagePassword);
        QVERIFY(!loaded.ok());
        QVERIFY(!loaded.error().isEmpty());
        // After any failure nothing is left in Data or in the index.
        QVERIFY(!QFile::exists(base + QStringLiteral("Data/TestInfo.Inf")));
        QVERIFY(!QFile::exists(base + QStringLiteral("DataBank.Ini")));
    }
};

QTEST_GUILESS_MAIN(TestExamPackageLoader)
#include "TestExamPackageLoader.moc"
