/*
 * Helpers for editing an authoring draft: swapping a field's hint text in and out as it gains or
 * loses focus, clearing a draft for a new exam, and turning a question count into grid rows with
 * shown type cells.
 */
#include "AuthoringDraft.h"

#include "app/IniProfile.h"
#include "package/TestInfoReader.h"
#include "server/LoginReply.h"

#include <algorithm>

// A box showing only its hint becomes empty on entry; TextOnExit puts the hint back if it is left
// empty.
QString TextOnEnter(const QString& text, const QString& hint)
{
    return text == hint ? QString() : text;
}

QString TextOnExit(const QString& text, const QString& hint)
{
    return text.isEmpty() ? hint : text;
}

QString MessageOnEnter(const QString& text, const QString& hint)
{
    // Blanks and control characters are ignored when comparing with the hint.
    return TrimBlanksAndControls(text) == hint ? QString() : text;
}

void ResetForNewExam(AuthoringDraft& draft)
{
    draft.title.clear();
    draft.message.clear();
    draft.audioPath.clear();
    draft.pageFiles.clear();
}

std::optional<int> QuestionRowsFor(const QString& countText)
{
    const std::optional<int> count = ParseProfileInteger(countText);
    // Unparseable or negative text gives no row count; larger counts are capped at kMaxQuestions.
    if (!count || *count < 0) {
        return std::nullopt;
    }
    return std::min(*count, kMaxQuestions);
}

void ResizeQuestionRows(QList<AnswerGridRow>& rows, int count)
{
    // A negative count empties the rows.
    rows.resize(std::max(count, 0));
}

void ResetTypeCellsForShowing(QList<AnswerGridRow>& rows)
{
    for (AnswerGridRow& row : rows) {
        row.typeCell = kShownTypeCell;
    }
}

void FillTypeCellsForShowing(QList<AnswerGridRow>& rows)
{
    for (AnswerGridRow& row : rows) {
        // Only blank or whitespace-only cells are filled; ResetTypeCellsForShowing overwrites
        // every cell.
        if (row.typeCell.trimmed().isEmpty()) {
            row.typeCell = kShownTypeCell;
        }
    }
}
