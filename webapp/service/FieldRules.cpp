/*
 * Validates the shapes of ids, levels and profile text. The two id checks share one anchored
 * pattern and differ only in the length cap, and profileProblem runs its tests in a fixed order,
 * returning the first failing message or an empty string when the value passes.
 */
#include "FieldRules.h"

#include "app/Cp949.h"

#include <QRegularExpression>

namespace webapp::FieldRules {

namespace {

bool matchesId(const QString& text, int maxLength)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.\\-]+$"));
    return !text.isEmpty() && text.size() <= maxLength && pattern.match(text).hasMatch();
}

} // namespace

bool isUserId(const QString& text)
{
    return matchesId(text, kMaxUserIdLength);
}

bool isGroupId(const QString& text)
{
    return matchesId(text, kMaxGroupIdLength);
}

bool isLevel(const QString& text)
{
    return text.size() == 1 && text.at(0) >= u'A' && text.at(0) <= u'Z';
}

bool isPlainText(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

QString profileProblem(const QString& value, bool required, int maxLength)
{
    // Only a required value is tested for blankness; an optional empty value passes every later
    // test and gives an empty string.
    if (required && value.trimmed().isEmpty()) {
        return QStringLiteral("비어 있습니다.");
    }
    if (value.size() > maxLength) {
        return QStringLiteral("%1자 이하로 입력하세요.").arg(maxLength);
    }
    if (value.contains(u',')) {
        return QStringLiteral("쉼표(,)는 쓸 수 없습니다.");
    }
    if (!isPlainText(value) || !Cp949::canEncode(value)) {
        return QStringLiteral("쓸 수 없는 문자가 있습니다.");
    }
    return {};
}

} // namespace webapp::FieldRules
