#pragma once

#include "app/Result.h"
#include "exam/AnswerStore.h"
#include "exam/ControlState.h"
#include "package/TestInfoReader.h"

#include <QDateTime>
#include <QList>
#include <QString>

/// Where the exam stands. Choosing and loading a package are the windows' business; the session
/// knows an exam from the moment it is loaded.
enum class ExamPhase
{
    NoExam, ///< nothing to take: before any load, after a cancelled guide, a stop or a submission
    Guide,  ///< loaded, the guide asks whether to start
    Running ///< started and neither submitted nor stopped
};

/// What `Btn_SelectExam` does now.
enum class SelectExamAction
{
    SignIn,     ///< nobody is signed in: open the sign-in gate
    ChooseExam, ///< no exam runs: open the exam selection window
    AskToStop,  ///< an exam runs: ask kStopExamQuestion and stop on Yes
    Busy        ///< a submission is under way: do nothing
};

/// `Btn_SelectExam`'s caption before any guide was cancelled and before any exam ended.
inline const QString kSelectExamDesignedCaption = QStringLiteral("시험문제 선택");
/// `Btn_SelectExam`'s caption while no exam runs.
inline const QString kSelectExamCaption = QStringLiteral("시험과목 선택");
/// `Btn_SelectExam`'s caption while an exam runs.
inline const QString kStopExamCaption = QStringLiteral("시험 중단");
inline constexpr int kSelectExamImage = 8;
inline constexpr int kStopExamImage = 2;
/// `Lb_Status` while an exam runs.
inline const QString kExamRunningStatus = QStringLiteral("시험중");
/// `Lb_Subject` until the first exam starts.
inline const QString kSelectSubjectFirst = QStringLiteral("* 먼저 시험과목을 선택하세요.");
/// What the student is told when an exam's pages are MHT documents, which the client cannot show.
inline const QString kHtmPagesUnsupportedMessage =
    QStringLiteral("  이 시험지의 문제 페이지(MHT 문서)는 이 프로그램에서 표시할 수 없습니다.  ");
/// The question asked before a running exam is stopped.
inline const QString kStopExamQuestion = QStringLiteral("\r\n정말로 시험을 중단하시겠습니까? (Yes/No)\r\n");

/// The exam of the main window, from its load to its end: the exam information, the answer key
/// and answers, the page shown and the times. The windows show it and call its transitions; each
/// transition refuses (returns false) when the exam is not in a state it can leave that way.
class ExamSession
{
public:
    /// Takes a freshly read package: page 1, an empty answer for every question, the guide next.
    /// dataFolder is the working folder the package was unpacked into. Refused while an exam runs
    /// or a submission is under way, so a running exam can never be replaced underneath.
    Status load(TestInfoContent content, const QString& dataFolder);

    /// The guide's start: the exam runs from now. A PDF exam's pages are shown by the PDF view
    /// itself, so its page count becomes 1.
    bool start(const QDateTime& now);
    /// The guide closed without the start choice: no exam.
    bool cancelGuide();
    /// Stops a running exam (after a Yes to kStopExamQuestion); nothing is scored or sent.
    bool stop();

    /// Claims the submission. False while another submission is under way or when no exam runs,
    /// so a second click can never score or post twice. Every true must be followed by endSubmit().
    bool beginSubmit();
    /// Ends the exam being submitted at now. Only between beginSubmit() and endSubmit().
    bool finishSubmittedExam(const QDateTime& now);
    /// Releases the submission claimed by beginSubmit(); a refused sheet leaves the exam running.
    void endSubmit();

    SelectExamAction selectExamAction(bool signedIn) const;

    /// A click on circle `choice` of question q while the exam runs; returns the circles now
    /// marked on that row. Outside a running exam the sheet takes no marks.
    QList<int> markChoice(int q, int choice);

    bool nextPage();
    bool previousPage();

    ExamPhase phase() const { return phase_; }
    bool ExamRunning() const { return phase_ == ExamPhase::Running; }
    bool submitting() const { return submitting_; }
    int CurrentPage() const { return currentPage_; }
    const TestInfoType& info() const { return content_.info; }
    QDateTime startTime() const { return content_.info.startTime; }
    QDateTime endTime() const { return content_.info.endTime; }
    const AnswerStore& answers() const { return answers_; }
    /// For the submission, which copies the subjective rows' texts in.
    AnswerStore& answers() { return answers_; }
    /// The circles each row of the sheet shows.
    int circleCount() const;

    /// The page file to show for CurrentPage; empty when the exam names none.
    QString currentPagePath() const;
    /// The audio file of the exam; empty when it has none.
    QString audioPath() const;

    /// `Lb_Time`: the time since the start while the exam runs, else "00:00:00".
    QString clockText(const QDateTime& now) const;
    /// How the main window's exam controls look now.
    ControlState controlState(const QDateTime& now) const;

private:
    QString selectExamCaption() const;
    QString subjectText() const;
    QString pageArea() const;

    ExamPhase phase_ = ExamPhase::NoExam;
    bool submitting_ = false;
    // Until a guide is cancelled or an exam ends, the button keeps its designed caption.
    bool showsDesignedCaption_ = true;
    // Until the first exam starts, the exam line asks for a subject.
    bool showsSubjectPrompt_ = true;
    TestInfoContent content_;
    AnswerStore answers_;
    QString dataFolder_;
    int currentPage_ = 1;
};
