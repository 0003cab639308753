#pragma once

#include "package/TestInfoReader.h"

#include <QList>
#include <QString>
#include <QStringList>

/// The running exam's key and the student's answers, indexed by 1-based question number.
/// A new key replaces every entry of the previous exam, so nothing of it survives.
class AnswerStore
{
public:
    /// Takes the key of a freshly read package and empties every answer.
    void loadKey(const TestInfoContent& content);

    int questionCount() const { return static_cast<int>(types_.size()); }
    int choiceCount() const { return choiceCount_; }

    int questionType(int q) const { return types_.value(q - 1); }
    QString answerKey(int q) const { return keys_.value(q - 1); }
    QString studentAnswer(int q) const { return answers_.value(q - 1); }
    void setStudentAnswer(int q, const QString& answer);

    /// The first question whose answer is blank once leading and trailing blanks and control
    /// characters are removed; 0 when every question is answered.
    int firstUnanswered() const;

private:
    QList<int> types_;
    QStringList keys_;
    QStringList answers_;
    int choiceCount_ = 4;
};

/// The answer with leading and trailing blanks and control characters removed.
QString TrimAnswer(const QString& answer);
