#pragma once

#include <QString>

namespace webapp {

/// Shapes of the values the server accepts. Ids travel unencoded in query strings and the login
/// reply is split at commas, so both are kept to characters that survive that.
namespace FieldRules {

inline constexpr int kMaxUserIdLength = 16;
inline constexpr int kMaxGroupIdLength = 32;
inline constexpr int kMaxProfileLength = 60;

/// Letters, digits, "_", "." and "-", 1 to 16 characters (the client's id box holds 16).
bool isUserId(const QString& text);
/// Letters, digits, "_", "." and "-", 1 to 32 characters.
bool isGroupId(const QString& text);
/// One upper-case letter.
bool isLevel(const QString& text);
/// True when the text holds no control character.
bool isPlainText(const QString& text);
/// Why a profile value (name, school, class, academy) is unusable, or empty when it is fine:
/// it must fit code page 949, hold no comma or control character, and respect the length.
QString profileProblem(const QString& value, bool required, int maxLength = kMaxProfileLength);

} // namespace FieldRules

} // namespace webapp
