#pragma once

#include <QDateTime>
#include <QString>

/// How often the running exam's clock is redrawn.
inline constexpr int kExamClockIntervalMs = 1200;

/// The clock's text when no time has passed, and whenever no exam runs.
inline const QString kClockZero = QStringLiteral("00:00:00");

/// The time from one moment to a later one as "hh:nn:ss", two digits each, in whole seconds;
/// whole days are dropped. A later moment before the earlier one (the system clock set back)
/// reads "00:00:00" rather than a negative time.
QString ElapsedClockText(const QDateTime& from, const QDateTime& to);
