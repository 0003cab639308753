#pragma once

#include "app/Result.h"

#include <QString>

/// Decodes "%XX" escapes (code page 949 bytes) and "+" as a blank. Fails with
/// "Invalid hex digit in URL" on a "%" not followed by two hexadecimal digits.
Result<QString> UrlDecode(const QString& text);
