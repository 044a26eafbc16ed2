#include "common/DateTime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}

DayNumberTime DateTime_FromQt(const QDateTime &dt)
{
    const double days = kEpoch.daysTo(dt.date());
    const double ms = dt.time().msecsSinceStartOfDay();
    return days + ms / kMsPerDay;
}

QDateTime DateTime_ToQt(DayNumberTime dt)
{
    double dayPart = std::floor(dt);
    qint64 ms = std::llround((dt - dayPart) * kMsPerDay);
    if (ms >= qint64(kMsPerDay)) {
        dayPart += 1;
        ms -= qint64(kMsPerDay);
    }
    return QDateTime(kEpoch.addDays(qint64(dayPart)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

DayNumberTime DateTime_Encode(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return DateTime_FromQt(QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms)));
}

QString DateTime_JournalStamp(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("dd/MM/yyyy, HH:mm:ss"));
}
