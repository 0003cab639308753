#pragma once

#include "exam/AnswerStore.h"
#include "scoring/ScoreRecord.h"

#include <QString>

/// What a submission comes to: a score, or the reason it was refused.
struct ScoreOutcome
{
    enum class Kind
    {
        Scored,
        NoQuestions,
        Unanswered
    };
    Kind kind = Kind::Scored;
    int firstUnanswered = 0; ///< with Unanswered: the first question left blank
    ScoreRecord record;      ///< with Scored
    QString message;         ///< with a refusal: the text to show the student

    bool scored() const { return kind == Kind::Scored; }
};

/// The message shown when a question is left blank.
inline const QString kUnansweredMessage = QStringLiteral("  문제를 모두 풀고 답안지를 제출하세요.  ");
/// The message shown for an exam without questions.
inline const QString kNoQuestionsMessage = QStringLiteral("  이 시험지에는 채점할 문제가 없습니다.  ");

/// Truncated whole percentage of right answers, computed in whole numbers: 2 of 3 gives 66.
int PercentRight(int right, int total);

/// Marks every question against the key. Refuses an exam without questions and a sheet with
/// a blank answer; blanks decide only that check, the untrimmed answer is what gets compared.
ScoreOutcome ScoreAnswers(const AnswerStore& answers);
