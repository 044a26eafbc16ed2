/*
 * Converts through whole days plus a fraction of 86400000 milliseconds.
 */
#include "common/DateTime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}

DayNumberTime toDayNumberTime(const QDateTime &dt)
{
    const double days = kEpoch.daysTo(dt.date());
    const double ms = dt.time().msecsSinceStartOfDay();
    return days + ms / kMsPerDay;
}

QDateTime toQDateTime(DayNumberTime dt)
{
    // Rounding down keeps the time of day positive before the epoch: -0.25 is day -1 at 18:00.
    double dayPart = std::floor(dt);
    qint64 ms = std::llround((dt - dayPart) * kMsPerDay);
    // A fraction just under 1 can round up to a full day, which is no valid QTime, so it becomes
    // midnight of the next day.
    if (ms >= qint64(kMsPerDay)) {
        dayPart += 1;
        ms -= qint64(kMsPerDay);
    }
    return QDateTime(kEpoch.addDays(qint64(dayPart)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

DayNumberTime encodeDayNumberTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return toDayNumberTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms)));
}

QString journalStamp(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("dd/MM/yyyy, HH:mm:ss"));
}
