#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Texts the authoring window shows in its fields until the teacher types something. They are
/// also the hints of those fields, and the rules below compare against them.
namespace AuthoringHints {
inline const QString kTitle = QStringLiteral("시험지 제목을 입력하세요.");
inline const QString kAudio = QStringLiteral("오디오 파일 입력 (필요시)");
inline const QString kStudy = QStringLiteral("문제 해설지 파일 입력");
inline const QString kMessage = QStringLiteral("학생 전달 사항을 입력해주세요.");
inline const QString kSubject = QStringLiteral("과목명을 입력하세요.");
/// Initial texts of the grade and category boxes: labels, not choices.
inline const QString kGrade = QStringLiteral("대상 학년");
inline const QString kCategory = QStringLiteral("시험 분류");
} // namespace AuthoringHints

/// The type cell every showing of the window writes; without a letter it counts as "S".
inline const QString kShownTypeCell = QStringLiteral("객관식");

/// Question rows of a fresh window.
inline constexpr int kInitialQuestionRows = 50;

/// One question row of the answer-key grid.
struct AnswerGridRow
{
    QString typeCell; ///< column 1, e.g. "객관식(복수정답),M"
    QString answer;   ///< column 2

    bool operator==(const AnswerGridRow&) const = default;
};

/// Everything the authoring window holds about the exam being composed, as the controls show it:
/// placeholder texts included, paths in full. The window copies its controls into one of these
/// and back, so saving, reopening and uploading never need to see a widget.
struct AuthoringDraft
{
    QString title = AuthoringHints::kTitle;           ///< Ed_Title
    QString grade = AuthoringHints::kGrade;           ///< CB_Grade's text (chosen item or typed)
    QString category = AuthoringHints::kCategory;     ///< CB_Cat's text (chosen item or typed)
    QString questionCountText = QStringLiteral("50"); ///< CB_QNo's text
    QString testTimeText = QStringLiteral("60분");    ///< CB_QTime's text
    int choiceIndex = 0;                              ///< CB_ANo: 0 "4지선다형", 1 "5지선다형", -1 none
    QStringList pageFiles;                            ///< LB_Files: full paths in page order
    QString audioPath = AuthoringHints::kAudio;       ///< Ed_Audio
    QString studyPath = AuthoringHints::kStudy;       ///< Ed_Study
    QString message = AuthoringHints::kMessage;       ///< Memo_Message
    QList<AnswerGridRow> rows = QList<AnswerGridRow>(kInitialQuestionRows); ///< AdvStringGrid1 without its header

    bool operator==(const AuthoringDraft&) const = default;
};

/// Entering an edit: a text equal to the hint is cleared so the teacher types into an empty field.
QString TextOnEnter(const QString& text, const QString& hint);

/// Leaving an edit or the message memo: an empty field shows its hint again.
QString TextOnExit(const QString& text, const QString& hint);

/// Entering the message memo: cleared when its text, outer blanks and line breaks aside, is the hint.
QString MessageOnEnter(const QString& text, const QString& hint);

/// "새로 만들기": empties the title, message, audio and page list (to empty, not to the hints).
/// The explanation file, the boxes and the grid stay; the guid and the reopened state are the
/// window's to clear.
void ResetForNewExam(AuthoringDraft& draft);

/// Question rows for a typed count: empty when the text is not a whole number or is negative,
/// so the grid stays as it is; capped at kMaxQuestions.
std::optional<int> QuestionRowsFor(const QString& countText);

/// Grows the grid with empty rows at the end or drops the last rows.
void ResizeQuestionRows(QList<AnswerGridRow>& rows, int count);

/// What each showing of the window does to the grid: every type cell becomes "객관식".
void ResetTypeCellsForShowing(QList<AnswerGridRow>& rows);

/// What the authoring window does on each showing: an empty type cell shows "객관식", the
/// counterpart of an empty cell when the package is written. A type the teacher chose stays,
/// so closing and opening the window never turns a subjective or multi-answer key objective.
void FillTypeCellsForShowing(QList<AnswerGridRow>& rows);
