/*
 * Decides whether one answer matches its key. Comma-separated items are split with ExtractField
 * and compared as whole strings, with a different rule for type 1 and type 3.
 */
#include "IsAnswerRight.h"

#include "app/SharedHelpers.h"

namespace {

bool anyKeyItemMatches(const QString& key, const QString& answer)
{
    // For key "2,4", answer "4" matches field 2 and is right.
    for (int i = 1; i <= 10; ++i) {
        if (ExtractField(key, u',', i) == answer) {
            return true;
        }
    }
    return false;
}

bool answerHasItem(const QString& answer, const QString& item)
{
    for (int i = 1; i <= 5; ++i) {
        if (ExtractField(answer, u',', i) == item) {
            return true;
        }
    }
    return false;
}

bool everyKeyItemMarked(const QString& key, const QString& answer)
{
    // Empty key items are skipped, and extra answer items are not counted against the student: key
    // "1,3" with answer "1,3,4" finds "1" and "3" and is right.
    for (int i = 1; i <= 5; ++i) {
        const QString item = ExtractField(key, u',', i);
        if (!item.isEmpty() && !answerHasItem(answer, item)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsAnswerRight(const QString& key, const QString& answer, const QString& typeCode)
{
    if (answer == key) {
        return true;
    }
    if (typeCode == u"1") {
        return anyKeyItemMatches(key, answer);
    }
    if (typeCode == u"3") {
        return everyKeyItemMarked(key, answer);
    }
    return false;
}
