/*
 * Pins down the rules of the comma-separated number-list helpers with table-driven cases.
 * ListContains only matches whole fields and looks at no more than the first ten. ListAdd appends
 * a number only if it is missing. ListRemove removes every copy of a number and drops empty
 * fields. ListSort orders by numeric value, keeps each number as it was written, and drops
 * duplicates, empty fields, zero, values above ten and anything that is not a number. The last
 * test chains these helpers the way a toggle would: remove a number if it is present, otherwise
 * add it, then sort.
 */
#include "exam/AnswerList.h"

#include <QTest>

class TestAnswerList : public QObject
{
    Q_OBJECT

private slots:
    void listContains_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("expected");
        QTest::newRow("present") << "3"
                                 << "1,3,4" << true;
        QTest::newRow("absent") << "2"
                                << "1,3,4" << false;
        QTest::newRow("empty list") << "1"
                                    << "" << false;
        // Fields are matched whole, so "1" does not match "10".
        QTest::newRow("no partial match") << "1"
                                          << "10,11" << false;
        // "11" is the eleventh field and ListContains looks at only the first ten, so the result
        // is false.
        QTest::newRow("eleventh field not looked at") << "11"
                                                      << "1,2,3,4,5,6,7,8,9,10,11" << false;
    }
    void listContains()
    {
        QFETCH(QString, number);
        QFETCH(QString, list);
        QFETCH(bool, expected);
        QCOMPARE(ListContains(number, list), expected);
    }

    void listAdd_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        QTest::newRow("to empty") << "2"
                                  << ""
                                  << "2";
        // New numbers are appended without sorting; sorting is a separate ListSort call.
        QTest::newRow("at the end") << "1"
                                    << "3,4"
                                    << "3,4,1";
        QTest::newRow("already there") << "3"
                                       << "3,4"
                                       << "3,4";
    }
    void listAdd()
    {
        QFETCH(QString, number);
        QFETCH(QString, list);
        QFETCH(QString, expected);
        QCOMPARE(ListAdd(number, list), expected);
    }

    void listRemove_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        QTest::newRow("middle") << "3"
                                << "1,3,4"
                                << "1,4";
        QTest::newRow("only one") << "3"
                                  << "3"
                                  << "";
        QTest::newRow("absent") << "2"
                                << "1,3"
                                << "1,3";
        // Both the doubled comma and the trailing comma leave empty fields, and these vanish from
        // the result.
        QTest::newRow("empty fields dropped") << "2"
                                              << "1,,3,"
                                              << "1,3";
        QTest::newRow("every copy") << "3"
                                    << "3,1,3"
                                    << "1";
    }
    void listRemove()
    {
        QFETCH(QString, number);
        QFETCH(QString, list);
        QFETCH(QString, expected);
        QCOMPARE(ListRemove(number, list), expected);
    }

    void listSort_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascending") << "4,1,3"
                                   << "1,3,4";
        QTest::newRow("duplicates dropped") << "3,1,3"
                                            << "1,3";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("zero and empty dropped") << "0,,2"
                                                << "2";
        // Only 1 to 10 survive: 11 is dropped and 10 is kept.
        QTest::newRow("ten kept, eleven dropped") << "11,10,1"
                                                  << "1,10";
        // "03" sorts as the number 3 but keeps its written form, giving "1,03".
        QTest::newRow("leading zero read as number") << "03,1"
                                                     << "1,03";
        QTest::newRow("not a number dropped") << "x,2"
                                              << "2";
    }
    void listSort()
    {
        QFETCH(QString, list);
        QFETCH(QString, expected);
        QCOMPARE(ListSort(list), expected);
    }

    void toggleSequenceOfSelectAllMarks()
    {
        // Clicking 3, 1, 4 then 3 again leaves 1,4 in ascending order.
        QString marks;
        for (const QString& click :
             {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("3")}) {
            // Trace: "" then "3", then "3,1" sorted to "1,3", then "1,3,4"; the second 3 is
            // present and is removed, leaving "1,4".
            marks = ListContains(click, marks) ? ListRemove(click, marks) : ListAdd(click, marks);
            marks = ListSort(marks);
        }
        QCOMPARE(marks, QStringLiteral("1,4"));
    }
};

QTEST_GUILESS_MAIN(TestAnswerList)
#include "TestAnswerList.moc"
