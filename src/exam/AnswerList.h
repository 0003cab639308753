#pragma once

#include <QString>

// Comma lists of choice numbers, such as "1,3,4" for the marks of a select-all question.
// Each function looks at fields 1 to 10 of the list only; an empty list has no fields.

/// True when one of the fields equals the number's text exactly.
bool ListContains(const QString& number, const QString& list);

/// The list with the number appended at the end, unless a field already equals it.
QString ListAdd(const QString& number, const QString& list);

/// The fields that are neither empty nor equal to the number, in their order.
QString ListRemove(const QString& number, const QString& list);

/// For each value 1 to 10 in ascending order, the first field whose numeric value equals it;
/// other values and later duplicates are dropped.
QString ListSort(const QString& list);
