#pragma once

#include <QString>

/// True when the student's answer is right for the key, by the type code written in decimal:
/// "1" any one of the key's items (up to 10), "3" every non-empty item among the key's first 5
/// found among the answer's first 5, anything else only the exact text. An answer equal to the
/// key byte for byte is always right.
bool IsAnswerRight(const QString& key, const QString& answer, const QString& typeCode);
