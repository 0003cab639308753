/*
 * Checks how Settings::load builds its values from the ini file in a folder and from environment
 * variables. init runs before every test and clears both variables, so one test's overrides cannot
 * leak into the next. The cases cover a missing file, values read from the file, and environment
 * values winning over the file, and packagePasswordFor must agree with load each time.
 */
#include "app/IniProfile.h"
#include "app/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("ZELTAR_SERVER_BASE");
        qunsetenv("ZELTAR_PACKAGE_PASSWORD");
    }

    void missingFileIsWrittenWithDefaults()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const Result<Settings> settings = Settings::load(folder);
        // A missing file is not an error: load returns the defaults and also creates the file.
        QVERIFY(settings.ok());
        QCOMPARE(settings->packagePassword, QStringLiteral("7301@2646@0915"));
        QCOMPARE(settings->requestTimeoutSeconds, 30);
        QVERIFY(settings->serverBase.endsWith(QStringLiteral("/webapp/")));

        // Reads the new file back as UTF-8 to show that the defaults were saved to disk and not
        // only returned.
        const Result<IniProfile> written =
            IniProfile::load(folder + QStringLiteral("zeltar.ini"), IniProfile::Encoding::Utf8);
        QVERIFY(written.ok());
        QCOMPARE(written->readString(QStringLiteral("Settings"), QStringLiteral("PackagePassword")),
                 QStringLiteral("7301@2646@0915"));
    }

    void fileValuesAreRead()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        QFile file(folder + QStringLiteral("zeltar.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\nServerBase=http://school.example/webapp\nPackagePassword=1111@2222@3333\n"
                   "RequestTimeoutSeconds=5\n");
        file.close();
        const Result<Settings> settings = Settings::load(folder);
        QVERIFY(settings.ok());
        // A server base written without a trailing slash comes back with one added.
        QCOMPARE(settings->serverBase, QStringLiteral("http://school.example/webapp/"));
        QCOMPARE(settings->packagePassword, QStringLiteral("1111@2222@3333"));
        QCOMPARE(settings->requestTimeoutSeconds, 5);
        QCOMPARE(Settings::packagePasswordFor(folder), QStringLiteral("1111@2222@3333"));
    }

    void environmentOverridesFile()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        qputenv("ZELTAR_SERVER_BASE", "http://127.0.0.1:9999/webapp/");
        qputenv("ZELTAR_PACKAGE_PASSWORD", "0000@0000@0000");
        // The folder holds no file, so the expected values can come only from the two variables
        // set above.
        const Result<Settings> settings = Settings::load(folder);
        QVERIFY(settings.ok());
        QCOMPARE(settings->serverBase, QStringLiteral("http://127.0.0.1:9999/webapp/"));
        QCOMPARE(settings->packagePassword, QStringLiteral("0000@0000@0000"));
        QCOMPARE(Settings::packagePasswordFor(folder), QStringLiteral("0000@0000@0000"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
