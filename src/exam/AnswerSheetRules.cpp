/*
 * Applies the answer sheet's rules for marks and typed entries. MarkedChoices reads an answer
 * string into the circles to show for type 1 (single choice) and type 3 (several choices).
 * ChoiceClickResult computes the next answer after a click, toggling type 3 lists through the
 * AnswerList functions, and returns it with its marks. SubjectiveEntryResult decides whether a
 * typed entry replaces the answer, and NextIdentityBox gives the box that Enter moves to.
 */
#include "AnswerSheetRules.h"

#include "app/SharedHelpers.h"
#include "exam/AnswerList.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int kSingleChoice = 1;
constexpr int kSeveralChoices = 3;

bool isCircle(int choice, int circleCount)
{
    return choice >= 1 && choice <= circleCount;
}

QString toggledList(const QString& list, int choice)
{
    const QString number = QString::number(choice);
    const QString toggled = ListContains(number, list) ? ListRemove(number, list) : ListAdd(number, list);
    // Sorting keeps the stored list ascending: "3" plus a click on 1 gives "1,3", and clicking 3
    // again gives "1".
    return ListSort(toggled);
}

} // namespace

int SheetChoiceCount(int choiceCount)
{
    // A negative count gives 0 circles, and a count above kMaxChoiceCircles is cut to it.
    return std::clamp(choiceCount, 0, kMaxChoiceCircles);
}

QList<int> MarkedChoices(int questionType, const QString& answer, int circleCount)
{
    QList<int> marked;
    if (questionType == kSingleChoice) {
        // A non-numeric answer reads 0 and an out-of-range number marks nothing.
        if (const int n = answer.toInt(); isCircle(n, circleCount)) {
            marked.append(n);
        }
    } else if (questionType == kSeveralChoices) {
        // Only as many fields as there are circles are read. Repeated values are skipped and the
        // marks are sorted, while other types return an empty list.
        for (int field = 1; field <= circleCount; ++field) {
            // An empty field reads 0, which is no circle.
            const int v = ExtractField(answer, u',', field).toInt();
            if (isCircle(v, circleCount) && !marked.contains(v)) {
                marked.append(v);
            }
        }
        std::sort(marked.begin(), marked.end());
    }
    return marked;
}

ChoiceClick ChoiceClickResult(int questionType, const QString& answer, int choice, int circleCount)
{
    QString next = answer;
    // A click outside 1 to circleCount, or on a type other than 1 or 3, leaves the answer
    // unchanged, though its marks are still recomputed.
    if (isCircle(choice, circleCount)) {
        if (questionType == kSingleChoice) {
            next = QString::number(choice);
        } else if (questionType == kSeveralChoices) {
            next = toggledList(answer, choice);
        }
    }
    return {next, MarkedChoices(questionType, next, circleCount)};
}

QString SubjectiveEntryResult(const QString& current, const QString& entered, bool accepted)
{
    // A cancelled or empty entry keeps the current answer.
    return accepted && !entered.isEmpty() ? entered : current;
}

QString NextIdentityBox(const QString& boxName)
{
    static const std::array<std::pair<QString, QString>, 3> kEnterOrder = {{
        {QStringLiteral("Ed_School"), QStringLiteral("Ed_Class")},
        {QStringLiteral("Ed_Class"), QStringLiteral("Ed_Name")},
        {QStringLiteral("Ed_Name"), QStringLiteral("Ed_School")},
    }};
    // Enter cycles from School to Class to Name and back to School, and an unknown box name gives
    // an empty string.
    for (const auto& [from, to] : kEnterOrder) {
        if (from == boxName) {
            return to;
        }
    }
    return {};
}
