/*
 * Checks the main window's pure rules as data-driven Qt tests: how the caption's year is replaced,
 * which user levels get the make-test button, the status line text, the drag zone near the window
 * top, and which home picture is picked from a folder. Each *_data slot fills a table that QFETCH
 * and QTEST then read row by row in the slot of the same name, so a new case needs only a newRow
 * line. The tests run under QTEST_GUILESS_MAIN, so these rules must work without any widgets.
 */
#include "app/MainWindowRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestMainWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void captionYear_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("expected");
        QTest::newRow("span ends with the year")
            << "::: ZELTAR EXAM - (c) 2016-2018" << 2026 << "::: ZELTAR EXAM - (c) 2016-2026";
        QTest::newRow("no 2018 unchanged") << "::: ZELTAR EXAM" << 2026 << "::: ZELTAR EXAM";
        // Every occurrence of 2018 is replaced, not only the last one.
        QTest::newRow("twice, both replaced") << "2018 and 2018" << 2030 << "2030 and 2030";
        // The year is written with four digits, so 999 becomes 0999 rather than a shorter caption.
        QTest::newRow("four digits") << "2018" << 999 << "0999";
    }

    void captionYear()
    {
        QFETCH(QString, caption);
        QFETCH(int, year);
        QTEST(CaptionWithYear(caption, year), "expected");
    }

    void designedCaptionEndsItsSpanWith2018()
    {
        // Guards the caption constant itself, so that CaptionWithYear always has a 2018 to replace
        // when it is called on this caption.
        QVERIFY(kMainWindowCaption.startsWith(QStringLiteral("::: ZELTAR EXAM - ")));
        QVERIFY(kMainWindowCaption.contains(QStringLiteral("-2018")));
    }

    void makeTestButtonByLevel_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("shown");
        // Only the exact single capital letters T, W and S show the button; a lower-case letter, a
        // trailing blank or a second letter hides it.
        QTest::newRow("T") << "T" << true;
        QTest::newRow("W") << "W" << true;
        QTest::newRow("S") << "S" << true;
        QTest::newRow("A") << "A" << false;
        QTest::newRow("M") << "M" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("lower case") << "t" << false;
        QTest::newRow("with blank") << "T " << false;
        QTest::newRow("two letters") << "TS" << false;
    }

    void makeTestButtonByLevel()
    {
        QFETCH(QString, level);
        QTEST(ShowsMakeTestButton(level), "shown");
    }

    void statusLine()
    {
        SignedInUser user;
        user.academy = QStringLiteral("하늘학원");
        user.userId = QStringLiteral("u01");
        user.name = QStringLiteral("김철수");
        // Two leading spaces, the academy in brackets, then the id with the name in parentheses.
        QCOMPARE(UserStatusLine(user), QStringLiteral("  ::: User : [하늘학원] u01(김철수)"));
    }

    void dragZone_data()
    {
        QTest::addColumn<int>("pressY");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("drags");
        // The zone is 30 pixels tall, measured down from top: with top 100, a press at 129 drags
        // and a press at 130 does not.
        QTest::newRow("at the top edge") << 100 << 100 << true;
        QTest::newRow("29 below") << 129 << 100 << true;
        QTest::newRow("30 below") << 130 << 100 << false;
        QTest::newRow("far below") << 500 << 100 << false;
    }

    void dragZone()
    {
        QFETCH(int, pressY);
        QFETCH(int, top);
        QTEST(IsInDragZone(pressY, top), "drags");
    }

    void homePictureOrder()
    {
        // Candidates are added one at a time to prove their priority: an empty folder gives an
        // empty string, help.jpg is the last fallback, the .png back picture beats it, and the
        // .jpg back picture beats both. The returned path is the folder with its trailing slash
        // plus the file name.
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        QCOMPARE(HomePictureFile(folder), QString());
        touch(folder + QStringLiteral("help.jpg"));
        QCOMPARE(HomePictureFile(folder), folder + QStringLiteral("help.jpg"));
        touch(folder + QStringLiteral("zeltar_back.png"));
        QCOMPARE(HomePictureFile(folder), folder + QStringLiteral("zeltar_back.png"));
        touch(folder + QStringLiteral("zeltar_back.jpg"));
        QCOMPARE(HomePictureFile(folder), folder + QStringLiteral("zeltar_back.jpg"));
    }

private:
    // Creates an empty file. QVERIFY inside a helper returns only from touch, so a failed open
    // records a failure while the calling test keeps running.
    static void touch(const QString& path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
};

QTEST_GUILESS_MAIN(TestMainWindowRules)
#include "TestMainWindowRules.moc"
