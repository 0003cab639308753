/*
 * Edits comma lists of choice numbers held as text. fieldsOf reads fields 1 to 10, and every
 * public function builds its result from those fields. ListRemove and ListSort therefore drop
 * anything past the tenth field, and ListContains ignores it.
 */
#include "AnswerList.h"

#include "app/SharedHelpers.h"

#include <QStringList>

namespace {

constexpr int kFieldsLookedAt = 10;

QStringList fieldsOf(const QString& list)
{
    QStringList fields;
    // An empty list yields no fields at all rather than ten empty ones, so nothing is found in it.
    if (list.isEmpty()) {
        return fields;
    }
    for (int i = 1; i <= kFieldsLookedAt; ++i) {
        fields.append(ExtractField(list, u',', i));
    }
    return fields;
}

// "0" put before the field and read as a decimal integer, so an empty field reads 0
// and anything that is not a number never matches 1 to 10.
int numericValue(const QString& field)
{
    bool ok = false;
    const int value = (u'0' + field).toInt(&ok, 10);
    // A failed parse gives -1, which lies outside 1 to 10.
    return ok ? value : -1;
}

} // namespace

bool ListContains(const QString& number, const QString& list)
{
    return fieldsOf(list).contains(number);
}

QString ListAdd(const QString& number, const QString& list)
{
    if (ListContains(number, list)) {
        return list;
    }
    // ListAdd("3", "1") gives "1,3"; the list is not sorted here.
    return list.isEmpty() ? number : list + u',' + number;
}

QString ListRemove(const QString& number, const QString& list)
{
    QStringList kept;
    for (const QString& field : fieldsOf(list)) {
        // Fields that come back empty are dropped as well, so the result holds no blank entries.
        if (!field.isEmpty() && field != number) {
            kept.append(field);
        }
    }
    return kept.join(u',');
}

QString ListSort(const QString& list)
{
    const QStringList fields = fieldsOf(list);
    QStringList sorted;
    // This walks the values 1 to 10 and takes the first field that matches each one, so "3,1,3"
    // sorts to "1,3".
    for (int v = 1; v <= kFieldsLookedAt; ++v) {
        for (const QString& field : fields) {
            if (numericValue(field) == v) {
                sorted.append(field);
                break;
            }
        }
    }
    return sorted.join(u',');
}
