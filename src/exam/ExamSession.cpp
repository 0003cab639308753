/*
 * Runs the exam's states: load puts a package in Guide, start moves it to Running, and
 * cancelGuide, stop or finishSubmittedExam bring it back to NoExam. The submitting_ flag is a
 * separate claim taken by beginSubmit and released only by endSubmit; while it is held, load,
 * start, stop, a second beginSubmit and sheet clicks are refused. controlState reads phase, flags
 * and page together so the window can restyle every control from one value. The caption and
 * subject-prompt flags each change once and are never set back.
 */
#include "ExamSession.h"

#include "exam/AnswerSheetRules.h"
#include "exam/ExamClock.h"
#include "exam/ExamFiles.h"
#include "exam/PageNavigation.h"

#include <utility>

namespace {

const QString kPdfKind = QStringLiteral("PDF");
const QString kHomeArea = QStringLiteral("HOME");
// While the guide is up the first page and the empty sheet already stand behind it.
const QString kLoadedArea = QStringLiteral("IMG");

} // namespace

Status ExamSession::load(TestInfoContent content, const QString& dataFolder)
{
    if (ExamRunning() || submitting_) {
        return Status::failure(QStringLiteral("An exam is in progress; it must end before another one is loaded."));
    }
    content_ = std::move(content);
    // Times left in the package are cleared, so start and finishSubmittedExam are the only places
    // that set them.
    content_.info.startTime = {};
    content_.info.endTime = {};
    answers_.loadKey(content_);
    dataFolder_ = dataFolder;
    currentPage_ = 1;
    phase_ = ExamPhase::Guide;
    return {};
}

bool ExamSession::start(const QDateTime& now)
{
    // Only a loaded guide can start; a second start on a running exam returns false and keeps the
    // first start time.
    if (phase_ != ExamPhase::Guide || submitting_) {
        return false;
    }
    phase_ = ExamPhase::Running;
    showsSubjectPrompt_ = false;
    content_.info.startTime = now;
    content_.info.endTime = {};
    // Compared case-sensitively with "PDF"; any other kind keeps its page count.
    if (content_.info.pageKind == kPdfKind) {
        content_.info.pages = 1;
    }
    return true;
}

bool ExamSession::cancelGuide()
{
    if (phase_ != ExamPhase::Guide) {
        return false;
    }
    phase_ = ExamPhase::NoExam;
    // From now on the button shows kSelectExamCaption instead of the designed caption.
    showsDesignedCaption_ = false;
    return true;
}

bool ExamSession::stop()
{
    // A submission under way cannot be cut short by a stop.
    if (!ExamRunning() || submitting_) {
        return false;
    }
    phase_ = ExamPhase::NoExam;
    showsDesignedCaption_ = false;
    return true;
}

bool ExamSession::beginSubmit()
{
    if (!ExamRunning() || submitting_) {
        return false;
    }
    submitting_ = true;
    return true;
}

bool ExamSession::finishSubmittedExam(const QDateTime& now)
{
    // Needs the claim, so the end time is only set by a submission that beginSubmit let through.
    if (!ExamRunning() || !submitting_) {
        return false;
    }
    content_.info.endTime = now;
    phase_ = ExamPhase::NoExam;
    showsDesignedCaption_ = false;
    return true;
}

void ExamSession::endSubmit()
{
    // Released unconditionally, so it also ends a claim whose sheet was refused while the exam
    // keeps running.
    submitting_ = false;
}

SelectExamAction ExamSession::selectExamAction(bool signedIn) const
{
    // Sign-in is checked first, so a signed-out user is sent to the gate even during a submission.
    if (!signedIn) {
        return SelectExamAction::SignIn;
    }
    if (submitting_) {
        return SelectExamAction::Busy;
    }
    return ExamRunning() ? SelectExamAction::AskToStop : SelectExamAction::ChooseExam;
}

QList<int> ExamSession::markChoice(int q, int choice)
{
    const int type = answers_.questionType(q);
    const QString answer = answers_.studentAnswer(q);
    // The click changes nothing here; the row's present marks are returned so the view redraws it
    // unchanged.
    if (!ExamRunning() || submitting_) {
        return MarkedChoices(type, answer, circleCount());
    }
    const ChoiceClick click = ChoiceClickResult(type, answer, choice, circleCount());
    answers_.setStudentAnswer(q, click.answer);
    return click.marked;
}

bool ExamSession::nextPage()
{
    const std::optional<int> page = NextPage(currentPage_, content_.info.pages);
    // Without a next page the current page stays and false tells the caller nothing moved.
    currentPage_ = page.value_or(currentPage_);
    return page.has_value();
}

bool ExamSession::previousPage()
{
    const std::optional<int> page = PreviousPage(currentPage_);
    currentPage_ = page.value_or(currentPage_);
    return page.has_value();
}

int ExamSession::circleCount() const
{
    // Example: a choice count of 7 gives 5 circles, a count of 0 gives none.
    return SheetChoiceCount(answers_.choiceCount());
}

QString ExamSession::currentPagePath() const
{
    // Only the bare name of the page's entry counts, looked up inside the data folder.
    return DataFilePath(dataFolder_, content_.info.imageOf(currentPage_));
}

QString ExamSession::audioPath() const
{
    return DataFilePath(dataFolder_, content_.info.audio);
}

QString ExamSession::clockText(const QDateTime& now) const
{
    return ExamRunning() ? ElapsedClockText(startTime(), now) : kClockZero;
}

ControlState ExamSession::controlState(const QDateTime& now) const
{
    ControlState state;
    state.selectExamCaption = selectExamCaption();
    state.selectExamImage = ExamRunning() ? kStopExamImage : kSelectExamImage;
    state.statusText = ExamRunning() ? kExamRunningStatus : QString();
    state.subjectText = subjectText();
    state.timeText = clockText(now);
    state.clockRunning = ExamRunning();
    // Making a test is turned off only while an exam runs.
    state.makeTestEnabled = !ExamRunning();
    state.pageArea = pageArea();
    state.pageLabel = PageLabelText(currentPage_, content_.info.pages);
    return state;
}

QString ExamSession::selectExamCaption() const
{
    if (ExamRunning()) {
        return kStopExamCaption;
    }
    return showsDesignedCaption_ ? kSelectExamDesignedCaption : kSelectExamCaption;
}

QString ExamSession::subjectText() const
{
    if (ExamRunning()) {
        // Example: title "Math" and subject "A" read "Math - [A]".
        return content_.info.title + QStringLiteral(" - [") + content_.info.subject + u']';
    }
    return showsSubjectPrompt_ ? kSelectSubjectFirst : QString();
}

QString ExamSession::pageArea() const
{
    switch (phase_) {
    case ExamPhase::NoExam:
        return kHomeArea;
    case ExamPhase::Guide:
        // The guide shows the loaded area, not the package's page kind.
        return kLoadedArea;
    case ExamPhase::Running:
        return content_.info.pageKind;
    }
    // Reached only for a value outside the three phases.
    return kHomeArea;
}
