/*
 * Turns a filled answer sheet into a score record: ScoreAnswers refuses an exam without questions
 * or a sheet with a blank, marks each question through IsAnswerRight, then fills the record's
 * counts and its average through PercentRight.
 */
#include "Scoring.h"

#include "scoring/IsAnswerRight.h"

int PercentRight(int right, int total)
{
    if (total <= 0) {
        return 0;
    }
    // Multiplies in 64 bits so right * 100 cannot overflow; the division truncates, so 2 of 3
    // gives 200 / 3 = 66.
    return static_cast<int>((static_cast<qint64>(right) * 100) / total);
}

ScoreOutcome ScoreAnswers(const AnswerStore& answers)
{
    ScoreOutcome outcome;
    const int total = answers.questionCount();
    if (total == 0) {
        outcome.kind = ScoreOutcome::Kind::NoQuestions;
        outcome.message = kNoQuestionsMessage;
        return outcome;
    }
    // Questions are numbered from 1, so 0 means no question is blank.
    if (const int blank = answers.firstUnanswered(); blank != 0) {
        outcome.kind = ScoreOutcome::Kind::Unanswered;
        outcome.firstUnanswered = blank;
        outcome.message = kUnansweredMessage;
        return outcome;
    }
    ScoreRecord& record = outcome.record;
    int right = 0;
    for (int q = 1; q <= total; ++q) {
        ResultLine line{QString::number(answers.questionType(q)), answers.studentAnswer(q), answers.answerKey(q), {}};
        const bool isRight = IsAnswerRight(line.key, line.answer, line.type);
        line.mark = isRight ? QStringLiteral("O") : QStringLiteral("X");
        right += isRight ? 1 : 0;
        record.ResultLines.append(line);
    }
    record.ResultCount = total;
    record.qtotal = QString::number(total);
    record.ca = QString::number(right);
    record.na = QString::number(total - right);
    record.avrg = QString::number(PercentRight(right, total));
    return outcome;
}
