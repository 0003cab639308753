/*
 * Checks the page-turn helpers: NextPage and PreviousPage return the 1-based page to go to, or an
 * empty optional at an edge, and PageLabelText formats the position as current / total.
 */
#include "exam/PageNavigation.h"

#include <QTest>

class TestPageNavigation : public QObject
{
    Q_OBJECT

private slots:
    void nextPage_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("pages");
        // The empty optional is read through value_or(0) below, so 0 can never come from a real
        // page.
        QTest::addColumn<int>("next"); // 0: stays
        QTest::newRow("first of three") << 1 << 3 << 2;
        QTest::newRow("last of three") << 3 << 3 << 0;
        QTest::newRow("only page") << 1 << 1 << 0;
        // With no pages declared there is no next page, even from page 1.
        QTest::newRow("no pages declared") << 1 << 0 << 0;
    }
    void nextPage()
    {
        QFETCH(int, current);
        QFETCH(int, pages);
        QFETCH(int, next);
        QCOMPARE(NextPage(current, pages).value_or(0), next);
    }

    void previousPage_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("previous"); // 0: stays
        QTest::newRow("second") << 2 << 1;
        // Page 1 has no previous page; nothing below 1 is returned.
        QTest::newRow("first") << 1 << 0;
    }
    void previousPage()
    {
        QFETCH(int, current);
        QFETCH(int, previous);
        QCOMPARE(PreviousPage(current).value_or(0), previous);
    }

    void pageLabel()
    {
        QCOMPARE(PageLabelText(2, 5), QStringLiteral("2 / 5"));
        QCOMPARE(PageLabelText(1, 1), QStringLiteral("1 / 1"));
        QCOMPARE(PageLabelText(10, 12), QStringLiteral("10 / 12"));
    }
};

QTEST_APPLESS_MAIN(TestPageNavigation)
#include "TestPageNavigation.moc"
