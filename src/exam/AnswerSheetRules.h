#pragma once

#include <QList>
#include <QString>

/// A row of the answer sheet has room for this many circles.
inline constexpr int kMaxChoiceCircles = 5;

/// A row's answer and its marked circles after a click on one of its circles.
struct ChoiceClick
{
    QString answer;    ///< the row's answer after the click
    QList<int> marked; ///< choice numbers of the circles shown marked, ascending

    bool operator==(const ChoiceClick&) const = default;
};

/// The circles a row shows for the exam's choice count: at most kMaxChoiceCircles, none for a
/// count below 1.
int SheetChoiceCount(int choiceCount);

/// The circles shown marked for a row's answer: type 1 its one number, type 3 the numbers of its
/// list; only circles 1 to circleCount exist. Other types mark nothing.
QList<int> MarkedChoices(int questionType, const QString& answer, int circleCount);

/// A click on circle `choice` of a row. Type 1 replaces the mark (a mark cannot be cleared, only
/// replaced); type 3 toggles the choice and keeps the list ascending; any other type records
/// nothing. A choice outside 1 to circleCount changes nothing.
ChoiceClick ChoiceClickResult(int questionType, const QString& answer, int choice, int circleCount);

/// A subjective row's text after the answer dialog closes: the entry only when it was accepted
/// and is not empty, so an empty entry never clears an answer.
QString SubjectiveEntryResult(const QString& current, const QString& entered, bool accepted);

/// The identity box Enter moves to: `Ed_School` to `Ed_Class` to `Ed_Name` and back to
/// `Ed_School`. Empty for any other name.
QString NextIdentityBox(const QString& boxName);
