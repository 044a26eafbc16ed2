#pragma once
// Dates and times as the recorder counts them: days since 30 December 1899, the fraction being the
// time of day, in local time. Conversions to and from Qt's types; pure functions.

#include <QDateTime>

using DayNumberTime = double;

DayNumberTime toDayNumberTime(const QDateTime &dt);
QDateTime toQDateTime(DayNumberTime dt);
DayNumberTime encodeDayNumberTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);
// "DD/MM/YYYY, HH:NN:SS", the stamp of journal lines.
QString journalStamp(const QDateTime &dt);
