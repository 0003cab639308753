/*
 * Turns URL-encoded text back into a string, working on code page 949 bytes so that a multi-byte
 * character escaped as several "%XX" pairs comes back whole.
 */
#include "UrlDecode.h"

#include "app/Cp949.h"

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

Result<QString> UrlDecode(const QString& text)
{
    // Escapes are decoded byte by byte before the bytes are turned into text again. For example,
    // "%B0+A" gives the bytes 176, 32 and 65.
    const QByteArray in = Cp949::encode(text);
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '%') {
            // Both digits must lie inside the input. For a trailing "%4", i + 2 equals the size,
            // so high is -1 and the call fails.
            const int high = i + 2 < in.size() ? hexValue(in.at(i + 1)) : -1;
            const int low = i + 2 < in.size() ? hexValue(in.at(i + 2)) : -1;
            if (high < 0 || low < 0) {
                return Result<QString>::failure(QStringLiteral("Invalid hex digit in URL"));
            }
            // For example, "%2B" gives 2 * 16 + 11 = 43, a plus sign. It is appended as data and
            // is never turned into a blank.
            out.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+') {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return Cp949::decode(out);
}
