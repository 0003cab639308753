/*
 * Table-driven checks of IsAnswerRight(key, answer, type), which judges one question from its key
 * text, the given answer and a type code. Type "1" accepts an answer equal to any of the key's
 * first ten comma items. Type "3" needs every one of the first five key items among the first five
 * answer items, in any order and with extra marks allowed. Type "2" wants an exact match,
 * sensitive to case and trailing blanks. Type "0" accepts an exact match but not the list rule.
 */
#include "scoring/IsAnswerRight.h"

#include <QTest>

class TestIsAnswerRight : public QObject
{
    Q_OBJECT

private slots:
    void rule_data()
    {
        // Columns are the key text, the given answer, the type code as a string and the expected
        // verdict.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("right");

        QTest::newRow("single exact") << "3"
                                      << "3"
                                      << "1" << true;
        QTest::newRow("single wrong") << "3"
                                      << "2"
                                      << "1" << false;
        QTest::newRow("several: first") << "2,4"
                                        << "2"
                                        << "1" << true;
        QTest::newRow("several: second") << "2,4"
                                         << "4"
                                         << "1" << true;
        QTest::newRow("several: other") << "2,4"
                                        << "3"
                                        << "1" << false;
        // Ten comma items with 9 last: the tenth item is still compared, so the answer matches.
        QTest::newRow("several: tenth item looked at") << "1,1,1,1,1,1,1,1,1,9"
                                                       << "9"
                                                       << "1" << true;
        // Eleven items put 9 at position eleven, past the ten that are compared, so there is no
        // match.
        QTest::newRow("several: eleventh not") << "1,1,1,1,1,1,1,1,1,1,9"
                                               << "9"
                                               << "1" << false;
        // Under type "1" an empty key matches nothing.
        QTest::newRow("single empty key") << ""
                                          << "3"
                                          << "1" << false;

        QTest::newRow("all: exact") << "1,3"
                                    << "1,3"
                                    << "3" << true;
        // Extra marks do not hurt under type "3": 2 is not in the key, but 1 and 3 are both
        // present.
        QTest::newRow("all: extra mark") << "1,3"
                                         << "1,2,3"
                                         << "3" << true;
        QTest::newRow("all: only first") << "1,3"
                                         << "1"
                                         << "3" << false;
        QTest::newRow("all: only second") << "1,3"
                                          << "3"
                                          << "3" << false;
        QTest::newRow("all: order free") << "3,1"
                                         << "1,3"
                                         << "3" << true;
        // Items are compared as written, so " 3" with its leading blank never equals "3".
        QTest::newRow("all: blank after comma") << "1, 3"
                                                << "1,3"
                                                << "3" << false;
        // An empty key has no items to require, so any answer passes under type "3".
        QTest::newRow("all: empty key accepts") << ""
                                                << "2"
                                                << "3" << true;
        // Only the first five key items are required, so the missing 6 does not matter.
        QTest::newRow("all: sixth key item ignored") << "1,2,3,4,5,6"
                                                     << "1,2,3,4,5"
                                                     << "3" << true;
        // 6 is the answer's sixth item and is not looked at, so the key's 6 counts as missing.
        QTest::newRow("all: sixth answer item unseen") << "1,6"
                                                       << "1,2,3,4,5,6"
                                                       << "3" << false;

        QTest::newRow("subjective exact") << "서울"
                                          << "서울"
                                          << "2" << true;
        // Subjective text is neither trimmed nor case-folded before comparing.
        QTest::newRow("subjective trailing blank") << "서울"
                                                   << "서울 "
                                                   << "2" << false;
        QTest::newRow("subjective case") << "Seoul"
                                         << "seoul"
                                         << "2" << false;
        QTest::newRow("subjective empty key") << ""
                                              << "서울"
                                              << "2" << false;
        // Under type "2" a comma list is one literal string, so "2" does not match "2,4".
        QTest::newRow("subjective no list rule") << "2,4"
                                                 << "2"
                                                 << "2" << false;
        // Type "0" still accepts exact equality, while the next row shows it lacks type "1"'s list
        // rule.
        QTest::newRow("type 0 exact still right") << "3"
                                                  << "3"
                                                  << "0" << true;
        QTest::newRow("type 0 otherwise wrong") << "2,4"
                                                << "2"
                                                << "0" << false;
    }
    void rule()
    {
        QFETCH(QString, key);
        QFETCH(QString, answer);
        QFETCH(QString, type);
        QFETCH(bool, right);
        // Each table row makes one IsAnswerRight call and compares its verdict.
        QCOMPARE(IsAnswerRight(key, answer, type), right);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication only.
QTEST_GUILESS_MAIN(TestIsAnswerRight)
#include "TestIsAnswerRight.moc"
