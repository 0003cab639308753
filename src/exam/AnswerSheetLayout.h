#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

class AnswerStore;

/// Rows and circles of the answer sheet are this many pixels apart.
inline constexpr int kSheetRowPitch = 30;
/// `ScrollBox1`'s place on `Panel_DAPJI`.
inline constexpr int kSheetLeft = 10;
inline constexpr int kSheetTop = 136;
inline constexpr int kSheetWidth = 204;
/// Width of a subjective row's edit box.
inline constexpr int kSubjectiveEditWidth = 139;
/// `Btn_CheckScore` stands this far below the sheet.
inline constexpr int kCheckScoreGap = 5;

/// A label of the sheet: a row's number, or the blank one after the last row.
struct SheetLabel
{
    QPoint topLeft;
    int tag = 0;
    QString text;

    bool operator==(const SheetLabel&) const = default;
};

/// A choice circle: its choice number doubles as the hint that the click handler reads.
struct SheetCircle
{
    QPoint topLeft;
    int tag = 0;
    int choice = 0;
    QString hint;

    bool operator==(const SheetCircle&) const = default;
};

/// The edit box of a subjective row.
struct SheetEdit
{
    QPoint topLeft;
    int width = kSubjectiveEditWidth;
    int tag = 0;

    bool operator==(const SheetEdit&) const = default;
};

/// One question's row: its number and either an edit box (subjective) or its circles.
struct SheetRow
{
    int question = 0;
    SheetLabel number;
    std::optional<SheetEdit> edit;
    QList<SheetCircle> circles;
};

/// Where every control of the sheet goes. The blank trailing label makes the scrollable area reach
/// one row past the last question.
struct AnswerSheetLayout
{
    QList<SheetRow> rows;
    SheetLabel trailer;
};

/// Every control of a row carries this tag, so a click handler finds the row from the control.
int RowTag(int question);
/// The question of a control's tag.
int QuestionOfTag(int tag);

/// The sheet for the store's questions: row q at top 30 × q, its number label at left 7 (3 pixels
/// lower), a subjective row's edit box at left 30, circle j at left 30 × j.
AnswerSheetLayout BuildAnswerSheetLayout(const AnswerStore& store);

/// `ScrollBox1`'s height when a fresh sheet is made, from the main window's client height.
int SheetHeightOnReset(int clientHeight);
/// `ScrollBox1`'s height when the main window or `Panel_DAPJI` is resized.
int SheetHeightOnResize(int clientHeight);
/// `ScrollBox1`'s height when the main window is painted, from `Panel_DAPJI`'s height.
int SheetHeightOnPaint(int panelHeight);
/// `Btn_CheckScore`'s top: just below the sheet.
int CheckScoreTop(int sheetTop, int sheetHeight);
