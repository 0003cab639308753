#pragma once

#include "app/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The most items a server list reply fills a box with.
inline constexpr int kMaxListItems = 999;

/// The file in the program folder whose lines are the choices of the grid's type editor.
inline constexpr const char* kTypeFileName = "type.dat";

/// A category or grade list reply made ready for the cache: trimmed. Empty means the reply was
/// blank: the box keeps its items and the server is asked again on the next showing.
QString TrimListReply(const QString& reply);

/// The items of a list reply, split at "|" and each trimmed. The first empty item ends the list,
/// so "a||b" gives only "a"; at most kMaxListItems are taken.
QStringList SplitListReply(const QString& reply);

/// The grade box's items until the server's list replaces them.
QStringList DefaultGradeItems();

/// Items of the question-count box ("50" is the initial choice).
QStringList QuestionCountItems();

/// Items of the exam-time box ("60분" is the initial text).
QStringList TestTimeItems();

/// Items of the answer-choice box; index 0 means 4 choices, index 1 means 5.
QStringList ChoiceCountItems();

/// The four type cells the grid offers, in the form label, comma, letter.
QStringList TypeCells();

/// The shipped "type.dat": the four type cells, one per line, in code page 949 with CR LF.
QByteArray TypeFileBytes();

/// The choices a "type.dat" holds, one per non-blank line. Accepts UTF-8 (with or without a BOM)
/// as well as code page 949, so a file saved by a current editor still works.
QStringList ParseTypeFile(const QByteArray& bytes);

/// The type editor's choices from the program folder's "type.dat"; none when the file is missing.
QStringList ReadTypeChoices(const QString& programFolder);

/// Puts the shipped "type.dat" into the program folder when it is not there, so an install in a
/// per-user folder offers the four types too. An existing file is left as the teacher keeps it.
Status EnsureTypeFile(const QString& programFolder);

/// Index of the first item equal to the text, byte for byte; -1 when there is none.
int IndexOfExactItem(const QStringList& items, const QString& text);
