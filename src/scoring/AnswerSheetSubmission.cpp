/*
 * Handles one press of the score button for an ExamSession. It claims the session, writes the
 * subjective edit-box texts into the answer store and scores the answers. On a refusal it releases
 * the session and reports why; otherwise it ends the exam, builds the score window caption and
 * hands the record to the upload. beginSubmit and endSubmit bracket every path after a successful
 * claim, so a press during the upload comes back Ignored.
 */
#include "AnswerSheetSubmission.h"

#include "exam/ExamClock.h"
#include "exam/ExamSession.h"
#include "scoring/Scoring.h"

namespace {

constexpr int kSubjectiveType = 2;

void copySubjectiveTexts(AnswerStore& answers, const QMap<int, QString>& subjectiveTexts)
{
    // Only type 2 rows are overwritten. QMap::value gives an empty string for a question missing
    // from the map, so that row's answer becomes empty.
    for (int q = 1; q <= answers.questionCount(); ++q) {
        if (answers.questionType(q) == kSubjectiveType) {
            answers.setStudentAnswer(q, subjectiveTexts.value(q));
        }
    }
}

void uploadIgnoringErrors(const ScoreUpload& upload, const ScoreRecord& record, const TestInfoType& exam)
{
    if (!upload) {
        return;
    }
    try {
        upload(record, exam);
    } catch (...) { // NOLINT(bugprone-empty-catch): the upload reports its own failures; the score stands
    }
}

SubmissionResult refusal(const ScoreOutcome& outcome)
{
    SubmissionResult result;
    result.kind = SubmissionResult::Kind::Refused;
    result.message = outcome.message;
    result.firstUnanswered = outcome.firstUnanswered;
    return result;
}

} // namespace

SubmissionResult SubmitAnswerSheet(ExamSession& session, const QMap<int, QString>& subjectiveTexts,
                                   const QDateTime& now, const ScoreUpload& upload)
{
    // A default SubmissionResult has kind Ignored, so a failed claim changes nothing.
    if (!session.beginSubmit()) {
        return {};
    }
    copySubjectiveTexts(session.answers(), subjectiveTexts);
    // Scoring sees the subjective texts because they were copied into the store on the line above.
    const ScoreOutcome outcome = ScoreAnswers(session.answers());
    if (!outcome.scored()) {
        session.endSubmit();
        return refusal(outcome);
    }
    // The exam is finished before the caption is built, because the duration is read back from
    // session.endTime().
    session.finishSubmittedExam(now);
    SubmissionResult result;
    result.kind = SubmissionResult::Kind::Scored;
    result.record = outcome.record;
    result.scoreWindowCaption = kExamTimeCaptionPrefix + ElapsedClockText(session.startTime(), session.endTime());
    // The upload runs while the session is still claimed, so new presses are refused until it
    // returns.
    uploadIgnoringErrors(upload, result.record, session.info());
    session.endSubmit();
    return result;
}
