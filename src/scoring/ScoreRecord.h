#pragma once

#include <QList>
#include <QString>

/// One question's result, kept as its four fields so a "|" typed into an answer cannot shift them.
struct ResultLine
{
    QString type;   ///< type code in decimal
    QString answer; ///< the student's answer, untrimmed
    QString key;
    QString mark; ///< "O" right, "X" wrong

    /// The line as shown and posted: type|answer|key|mark.
    QString text() const { return type + u'|' + answer + u'|' + key + u'|' + mark; }
};

/// The score of one submitted answer sheet.
struct ScoreRecord
{
    QString avrg;   ///< truncated whole percentage of right answers
    QString qtotal; ///< number of questions
    QString ca;     ///< right answers
    QString na;     ///< wrong answers
    int ResultCount = 0;
    QList<ResultLine> ResultLines; ///< ResultLines[0] is question 1
};
