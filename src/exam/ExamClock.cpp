/*
 * Turns the span between two moments into the exam clock's hh:nn:ss text.
 */
#include "ExamClock.h"

#include <algorithm>

namespace {

constexpr qint64 kSecondsPerDay = 86'400;

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString ElapsedClockText(const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid() || !to.isValid()) {
        return kClockZero;
    }
    const qint64 elapsedSeconds = std::max<qint64>(0, from.msecsTo(to) / 1000);
    // Example: 90061 seconds, one day and 3661 seconds, keeps 3661 and reads 01:01:01.
    const qint64 secondsOfDay = elapsedSeconds % kSecondsPerDay;
    return twoDigits(secondsOfDay / 3600) + u':' + twoDigits(secondsOfDay / 60 % 60) + u':' +
           twoDigits(secondsOfDay % 60);
}
