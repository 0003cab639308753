/*
 * Table-driven checks of the answer-sheet rules. They cover how a run of clicks on one row of
 * circles builds the stored answer, which circles a stored answer lights, how many circles a row
 * gets, when a typed subjective answer replaces the current one, and the order Enter walks the
 * identity boxes. Each data function supplies rows that its test feeds to one free function, and
 * the test compares what comes back.
 */
#include "exam/AnswerSheetRules.h"

#include <QTest>

class TestAnswerSheetRules : public QObject
{
    Q_OBJECT

private slots:
    void clicksOnARow_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("circles");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("marked");
        // The rows show the types: type 1 keeps a single choice, so clicking 2 then 4 leaves "4";
        // type 3 toggles each choice; type 0 records nothing.
        QTest::newRow("one choice replaces") << 1 << 5 << QList<int>{2, 4} << QStringLiteral("4") << QList<int>{4};
        // Clicking the marked choice of a type 1 row again keeps it marked rather than clearing
        // it.
        QTest::newRow("one choice clicked again stays")
            << 1 << 5 << QList<int>{3, 3} << QStringLiteral("3") << QList<int>{3};
        // Traced click by click: 3 gives {3}, 1 gives {1,3}, 4 gives {1,3,4}, and 1 again removes
        // it, leaving "3,4".
        QTest::newRow("several toggles") << 3 << 5 << QList<int>{3, 1, 4, 1} << QStringLiteral("3,4")
                                         << QList<int>{3, 4};
        // The extra clicks on 3 and 4 empty the set, and the expected answer is a null string with
        // no marked circles.
        QTest::newRow("several all cleared") << 3 << 5 << QList<int>{3, 1, 4, 1, 3, 4} << QString() << QList<int>{};
        // The clicks arrive as 5 then 2, but the answer is still written in ascending order as
        // "2,5".
        QTest::newRow("several kept ascending")
            << 3 << 5 << QList<int>{5, 2} << QStringLiteral("2,5") << QList<int>{2, 5};
        QTest::newRow("unknown type records nothing") << 0 << 5 << QList<int>{2, 4} << QString() << QList<int>{};
        // Choice 5 on a four-circle row lies outside 1..4, so it is ignored and nothing is
        // recorded.
        QTest::newRow("no such circle") << 1 << 4 << QList<int>{5} << QString() << QList<int>{};
        // Choices 0 and 6 both fall outside 1..4, so only the earlier 2 survives.
        QTest::newRow("no such circle after a mark")
            << 3 << 4 << QList<int>{2, 0, 6} << QStringLiteral("2") << QList<int>{2};
    }
    void clicksOnARow()
    {
        QFETCH(int, type);
        QFETCH(int, circles);
        QFETCH(QList<int>, clicks);
        QFETCH(QString, answer);
        QFETCH(QList<int>, marked);
        // A default ChoiceClick is the unanswered row. Each click passes the answer so far back
        // in, so the final result reflects the whole sequence.
        ChoiceClick result;
        for (const int choice : clicks) {
            result = ChoiceClickResult(type, result.answer, choice, circles);
        }
        QCOMPARE(result.answer, answer);
        QCOMPARE(result.marked, marked);
    }

    void marksShownForAnAnswer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("circles");
        QTest::addColumn<QList<int>>("marked");
        QTest::newRow("one choice") << 1 << QStringLiteral("3") << 5 << QList<int>{3};
        QTest::newRow("several") << 3 << QStringLiteral("1,3,4") << 5 << QList<int>{1, 3, 4};
        // Choice 5 of the stored answer has no circle on a four-circle row, so only 2 is shown.
        QTest::newRow("beyond the row's circles") << 3 << QStringLiteral("2,5") << 4 << QList<int>{2};
        QTest::newRow("one choice beyond the row") << 1 << QStringLiteral("5") << 4 << QList<int>{};
        // A type 2 (subjective) row shows no marked circles even when the answer looks like a
        // number.
        QTest::newRow("subjective") << 2 << QStringLiteral("3") << 5 << QList<int>{};
    }
    void marksShownForAnAnswer()
    {
        QFETCH(int, type);
        QFETCH(QString, answer);
        QFETCH(int, circles);
        QFETCH(QList<int>, marked);
        QCOMPARE(MarkedChoices(type, answer, circles), marked);
    }

    void rowHasAtMostFiveCircles_data()
    {
        QTest::addColumn<int>("choiceCount");
        QTest::addColumn<int>("circles");
        QTest::newRow("4") << 4 << 4;
        QTest::newRow("5") << 5 << 5;
        // The circle count is capped at five, so seven choices still draw five circles.
        QTest::newRow("more than the row holds") << 7 << 5;
        QTest::newRow("none") << 0 << 0;
    }
    void rowHasAtMostFiveCircles()
    {
        QFETCH(int, choiceCount);
        QFETCH(int, circles);
        QCOMPARE(SheetChoiceCount(choiceCount), circles);
    }

    void subjectiveEntry_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result");
        QTest::newRow("accepted") << QStringLiteral("서울") << QStringLiteral("부산") << true << QStringLiteral("부산");
        QTest::newRow("first answer") << QString() << QStringLiteral("42") << true << QStringLiteral("42");
        // Even an accepted entry keeps the current answer when the entry is empty.
        QTest::newRow("empty entry never clears")
            << QStringLiteral("서울") << QString() << true << QStringLiteral("서울");
        // When the entry is not accepted, the current answer stays whatever was typed.
        QTest::newRow("closed keeps") << QStringLiteral("서울") << QStringLiteral("부산") << false
                                      << QStringLiteral("서울");
    }
    void subjectiveEntry()
    {
        QFETCH(QString, current);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        QFETCH(QString, result);
        QCOMPARE(SubjectiveEntryResult(current, entered, accepted), result);
    }

    void enterCyclesIdentityBoxes()
    {
        QCOMPARE(NextIdentityBox(QStringLiteral("Ed_School")), QStringLiteral("Ed_Class"));
        QCOMPARE(NextIdentityBox(QStringLiteral("Ed_Class")), QStringLiteral("Ed_Name"));
        QCOMPARE(NextIdentityBox(QStringLiteral("Ed_Name")), QStringLiteral("Ed_School"));
        // Any box outside the three identity boxes has no next box, so the result is empty.
        QVERIFY(NextIdentityBox(QStringLiteral("Ed_Answer")).isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestAnswerSheetRules)
#include "TestAnswerSheetRules.moc"
