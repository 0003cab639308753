/*
 * Computes where the answer sheet's controls go and how tall its scroll area is.
 * BuildAnswerSheetLayout gives each question of an AnswerStore a row with a number label and
 * either a subjective edit box or one circle per choice. Every control in a row carries
 * RowTag(question), so a handler maps it back with QuestionOfTag. The height functions subtract
 * fixed margins from a window or panel height and never go below zero.
 */
#include "AnswerSheetLayout.h"

#include "exam/AnswerSheetRules.h"
#include "exam/AnswerStore.h"

#include <algorithm>

namespace {

constexpr int kSubjectiveType = 2;
constexpr int kNumberLabelLeft = 7;
constexpr int kNumberLabelDrop = 3;
constexpr int kTrailerLeft = 12;
constexpr int kTagsPerRow = 10;

int rowTop(int question)
{
    return kSheetRowPitch * question;
}

QList<SheetCircle> circlesOf(int question, int circleCount)
{
    QList<SheetCircle> circles;
    for (int j = 1; j <= circleCount; ++j) {
        // Circle j sits at left 30 × j on the row's top: question 2's third circle is at (90, 60)
        // with tag 20 and hint "3".
        circles.append({QPoint(kSheetRowPitch * j, rowTop(question)), RowTag(question), j, QString::number(j)});
    }
    return circles;
}

SheetRow rowOf(int question, int type, int circleCount)
{
    SheetRow row;
    row.question = question;
    // The label for question 5 sits at (7, 153) and reads "5.".
    row.number = {QPoint(kNumberLabelLeft, rowTop(question) + kNumberLabelDrop), RowTag(question),
                  QString::number(question) + u'.'};
    // Type 2 gets only the edit box; every other type gets circles, and none at all when
    // circleCount is 0.
    if (type == kSubjectiveType) {
        row.edit = SheetEdit{QPoint(kSheetRowPitch, rowTop(question)), kSubjectiveEditWidth, RowTag(question)};
    } else {
        row.circles = circlesOf(question, circleCount);
    }
    return row;
}

// A window smaller than the controls above and below the sheet must not give it a negative height.
int atLeastZero(int height)
{
    return std::max(0, height);
}

} // namespace

int RowTag(int question)
{
    // Tags are ten apart and QuestionOfTag divides by ten, so tags 50 to 59 all give question 5.
    return kTagsPerRow * question;
}

int QuestionOfTag(int tag)
{
    return tag / kTagsPerRow;
}

AnswerSheetLayout BuildAnswerSheetLayout(const AnswerStore& store)
{
    AnswerSheetLayout layout;
    const int count = store.questionCount();
    // The store's choice count is clamped to the sheet's circle maximum before any row is made.
    const int circleCount = SheetChoiceCount(store.choiceCount());
    for (int q = 1; q <= count; ++q) {
        layout.rows.append(rowOf(q, store.questionType(q), circleCount));
    }
    // The trailer sits one row below the last question: 50 questions put it at top 1530 with tag
    // 510.
    layout.trailer = {QPoint(kTrailerLeft, rowTop(count + 1)), RowTag(count + 1), QStringLiteral(" ")};
    return layout;
}

int SheetHeightOnReset(int clientHeight)
{
    return atLeastZero(clientHeight - 275);
}

int SheetHeightOnResize(int clientHeight)
{
    return atLeastZero(clientHeight - 270);
}

int SheetHeightOnPaint(int panelHeight)
{
    return atLeastZero(panelHeight - 195);
}

int CheckScoreTop(int sheetTop, int sheetHeight)
{
    // Sheet top 136 and height 400 put the button at 541.
    return sheetTop + sheetHeight + kCheckScoreGap;
}
