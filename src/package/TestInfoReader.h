#pragma once

#include "app/Result.h"
#include "package/TestInfoType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// The file inside every package that holds the exam information and the answer key.
inline constexpr const char* kTestInfoFileName = "TestInfo.Inf";

/// The most questions an exam may have.
inline constexpr int kMaxQuestions = 1000;
/// The most pages an exam may declare.
inline constexpr int kMaxPages = 10000;

/// One answer-key line: "S:3" gives letter "S", type 1, answer "3".
struct AnswerKeyLine
{
    QString letter;
    int type = 0; ///< 1 one choice ("S", "M"), 2 subjective ("J"), 3 all of several ("A"), 0 anything else
    QString answer;
};

/// Everything a "TestInfo.Inf" tells: the record, the key and the sheet's shape.
struct TestInfoContent
{
    TestInfoType info;
    int questionCount = 0;    ///< [test] max
    int choiceCount = 4;      ///< [test] selnums
    QList<AnswerKeyLine> key; ///< key[0] is question 1; exactly questionCount lines
};

/// Page kind of a package by its first page name: "PDF", "HTM" or "IMG".
QString PageKindOf(const QString& firstImage);

/// Type code of an answer-key letter: "S"/"M" 1, "J" 2, "A" 3, anything else 0.
int QuestionTypeOfLetter(const QString& letter);

/// Splits an answer-key line at ":" into its letter, type and answer.
AnswerKeyLine ParseAnswerKeyLine(const QString& line);

/// Turns the stored "@1310" line-break marker into CR LF.
QString DecodeMessage(const QString& stored);

/// Reads "TestInfo.Inf" content (code page 949). Missing keys take their defaults; refuses more
/// than kMaxQuestions questions, a choice count outside 1 to 10, or an absurd page count.
Result<TestInfoContent> ReadTestInfoBytes(const QByteArray& bytes);

/// Reads a "TestInfo.Inf" file. A missing file gives every default: no questions, 4 choices, one page.
Result<TestInfoContent> ReadTestInfo(const QString& iniPath);
