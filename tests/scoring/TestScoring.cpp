/*
 * Tests scoring. An AnswerStore is filled from answer-key lines such as "S:3" and from typed
 * answers, then ScoreAnswers grades it. The result holds a per-question line
 * "type|answer|key|mark", the right and wrong counts and a percentage that is truncated down.
 * Other cases show that a blank answer stops scoring, that an empty key is refused, and that
 * loading a new key clears the old exam.
 */
#include "scoring/Scoring.h"

#include <QTest>

namespace {

// A store from key lines such as "S:3" and the answers as typed.
AnswerStore storeWith(const QStringList& keyLines, const QStringList& answers)
{
    // The question count is the number of key lines. Answers are then stored under 1-based
    // question numbers.
    TestInfoContent content;
    for (const QString& line : keyLines) {
        content.key.append(ParseAnswerKeyLine(line));
    }
    content.questionCount = static_cast<int>(keyLines.size());
    AnswerStore store;
    store.loadKey(content);
    for (qsizetype i = 0; i < answers.size(); ++i) {
        store.setStudentAnswer(static_cast<int>(i) + 1, answers.at(i));
    }
    return store;
}

} // namespace

class TestScoring : public QObject
{
    Q_OBJECT

private slots:
    void scoresEveryQuestion()
    {
        // S lines become type 1, A lines type 3 and J lines type 2, as the result texts show.
        const ScoreOutcome outcome = scoreOf({"S:3", "A:1,3", "J:서울"}, {"3", "1,2,3", "서울 "});
        QVERIFY(outcome.scored());
        const ScoreRecord& r = outcome.record;
        QCOMPARE(r.ResultCount, 3);
        QCOMPARE(r.ResultLines.at(0).text(), QStringLiteral("1|3|3|O"));
        QCOMPARE(r.ResultLines.at(1).text(), QStringLiteral("3|1,2,3|1,3|O"));
        // The typed answer keeps its trailing space, and the line is marked X against the key
        // without it.
        QCOMPARE(r.ResultLines.at(2).text(), QStringLiteral("2|서울 |서울|X"));
        QCOMPARE(r.ca, QStringLiteral("2"));
        QCOMPARE(r.na, QStringLiteral("1"));
        QCOMPARE(r.qtotal, QStringLiteral("3"));
        // 2 right of 3 gives 2 * 100 / 3 = 66.67, truncated to 66.
        QCOMPARE(r.avrg, QStringLiteral("66"));
    }

    void percentTruncates_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        QTest::newRow("2 of 3") << 2 << 3 << 66;
        QTest::newRow("53 of 100") << 53 << 100 << 53;
        QTest::newRow("all") << 7 << 7 << 100;
        QTest::newRow("none") << 0 << 5 << 0;
        // 999 of 1000 gives 99.9, truncated to 99, not rounded up to 100.
        QTest::newRow("999 of 1000") << 999 << 1000 << 99;
    }
    void percentTruncates()
    {
        QFETCH(int, right);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(PercentRight(right, total), percent);
    }

    void blankAnswerRefuses_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("firstBlank");
        // firstBlank is the 1-based number of the first blank answer. Tabs, CR/LF, runs of spaces
        // and the ideographic space U+3000 all count as blank.
        QTest::newRow("empty") << QStringList{"3", "", "2"} << 2;
        QTest::newRow("only blanks") << QStringList{"3", "1", "   "} << 3;
        QTest::newRow("tab and newline") << QStringList{"\t\r\n", "1", "2"} << 1;
        QTest::newRow("ideographic space") << QStringList{"3", "\u3000", "2"} << 2;
    }
    void blankAnswerRefuses()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, firstBlank);
        const ScoreOutcome outcome = scoreOf({"S:3", "S:1", "J:2"}, answers);
        QCOMPARE(outcome.kind, ScoreOutcome::Kind::Unanswered);
        QCOMPARE(outcome.firstUnanswered, firstBlank);
        // The refusal message is compared exactly, including its spaces at both ends.
        QCOMPARE(outcome.message, QStringLiteral("  문제를 모두 풀고 답안지를 제출하세요.  "));
    }

    void noQuestionsCannotBeSubmitted()
    {
        // An empty key gives the NoQuestions kind with a message that is not blank.
        const ScoreOutcome outcome = scoreOf({}, {});
        QCOMPARE(outcome.kind, ScoreOutcome::Kind::NoQuestions);
        QVERIFY(!outcome.message.trimmed().isEmpty());
    }

    void pipeInAnswerKeepsFields()
    {
        // A bar inside the key and the answer stays within each field, and the exact match is
        // marked O.
        const ScoreOutcome outcome = scoreOf({"J:a|b"}, {"a|b"});
        QVERIFY(outcome.scored());
        const ResultLine& line = outcome.record.ResultLines.at(0);
        QCOMPARE(line.answer, QStringLiteral("a|b"));
        QCOMPARE(line.key, QStringLiteral("a|b"));
        QCOMPARE(line.mark, QStringLiteral("O"));
        QCOMPARE(line.type, QStringLiteral("2"));
    }

    void unknownLetterCanNeverBeAnsweredRight()
    {
        // An unknown letter gives type 0. The line reads "0|2|3|X".
        const ScoreOutcome outcome = scoreOf({"X:3"}, {"2"});
        QVERIFY(outcome.scored());
        QCOMPARE(outcome.record.ResultLines.at(0).text(), QStringLiteral("0|2|3|X"));
    }

    void newKeyForgetsOldExam()
    {
        // After a three-question exam is loaded with answers, a one-line key replaces it.
        AnswerStore store = storeWith({"S:1", "S:2", "S:3"}, {"1", "2", "3"});
        TestInfoContent smaller;
        smaller.key.append(ParseAnswerKeyLine(QStringLiteral("X:9")));
        store.loadKey(smaller);
        // Only one question remains, the old answer to question 1 is gone, and question 2 no
        // longer has a key.
        QCOMPARE(store.questionCount(), 1);
        QCOMPARE(store.questionType(1), 0);
        QVERIFY(store.studentAnswer(1).isEmpty());
        QVERIFY(store.answerKey(2).isEmpty());
    }

private:
    // Builds a store from the key lines and answers, then grades it.
    static ScoreOutcome scoreOf(const QStringList& keyLines, const QStringList& answers)
    {
        return ScoreAnswers(storeWith(keyLines, answers));
    }
};

QTEST_GUILESS_MAIN(TestScoring)
#include "TestScoring.moc"
