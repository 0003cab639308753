#pragma once

#include <QByteArray>
#include <QString>

/// The one place where bytes become text and back. Files, ZIP entry names and server traffic
/// all use code page 949 (Korean Windows "ANSI"), so every conversion goes through here.
namespace Cp949 {

/// Bytes in code page 949 to text. Undecodable bytes become U+FFFD rather than failing.
QString decode(const QByteArray& bytes);

/// Text to code page 949 bytes. Characters the code page lacks become "?".
QByteArray encode(const QString& text);

/// True when every character of the text survives a round trip through code page 949.
bool canEncode(const QString& text);

} // namespace Cp949
