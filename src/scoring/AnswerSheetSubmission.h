#pragma once

#include "package/TestInfoType.h"
#include "scoring/ScoreRecord.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>

class ExamSession;

/// The start of the score window's caption; the exam's duration follows.
inline const QString kExamTimeCaptionPrefix = QStringLiteral("시험시간 : ");

/// Sends a score record to the server and loads the report page. It may keep the GUI responsive
/// while it waits; the session refuses new submissions, stops and loads until it returns.
using ScoreUpload = std::function<void(const ScoreRecord& record, const TestInfoType& exam)>;

/// What a press of `Btn_CheckScore` came to, and so what the main window does next.
struct SubmissionResult
{
    enum class Kind
    {
        Ignored, ///< no exam runs or a submission is already under way: do nothing
        Refused, ///< show message with `InfoBox`; the exam goes on
        Scored   ///< the exam has ended: stop audio and PDF view, show "HOME", then the score window
    };
    Kind kind = Kind::Ignored;
    QString message;            ///< with Refused
    int firstUnanswered = 0;    ///< with Refused for a blank answer: the question left blank
    ScoreRecord record;         ///< with Scored: the `ScoreRecord` to keep
    QString scoreWindowCaption; ///< with Scored: "시험시간 : " + the exam's duration as "hh:nn:ss"
};

/// Submits the running exam's answer sheet at now. The subjective rows' texts (question number to
/// the text of its edit box) become their answers first; a sheet with a blank answer, or an exam
/// without questions, is refused and the exam goes on. Otherwise every answer is marked, the exam
/// ends at now, and upload (when set) gets the record; an exception escaping it is dropped so the
/// student still sees the score.
SubmissionResult SubmitAnswerSheet(ExamSession& session, const QMap<int, QString>& subjectiveTexts,
                                   const QDateTime& now, const ScoreUpload& upload = {});
