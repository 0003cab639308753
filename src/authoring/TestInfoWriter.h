#pragma once

#include "app/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One question of the answer-key grid: its type letter (empty means "S") and its answer.
struct DraftQuestion
{
    QString letter;
    QString answer;
};

/// The content of an exam being authored, as "TestInfo.Inf" records it.
struct PackageDraft
{
    QString guid;
    QString title;
    QString subject; ///< written as both "subject" and "cat"
    QString message; ///< may hold line breaks
    QString target;
    QStringList pages;            ///< bare page file names in page order
    std::optional<QString> audio; ///< no value: no "audio" key; empty: the key with an empty value
    std::optional<QString> study;
    int choiceCount = 4;
    QString testTime;
    QList<DraftQuestion> questions;
};

/// The type letter of an answer-key grid cell such as "객관식(복수정답),M": the second
/// comma field, or "S" when that is empty.
QString LetterOfTypeCell(const QString& typeCell);

/// Stores line breaks as "@1310" so the message stays on one INI line.
QString EncodeMessage(const QString& message);

/// "TestInfo.Inf" content in code page 949 with its sections and keys in the fixed order.
QByteArray TestInfoBytes(const PackageDraft& draft);

/// Writes "TestInfo.Inf" afresh at the path.
Status WriteTestInfoFile(const PackageDraft& draft, const QString& path);
