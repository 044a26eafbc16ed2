#pragma once
// Small helpers every subsystem uses. Pure functions.

#include "common/DateTime.h"

#include <QChar>
#include <QString>

inline QString ifThen(bool b, const QString &x, const QString &y) { return b ? x : y; }
inline int ifThen(bool b, int x, int y) { return b ? x : y; }
inline double ifThen(bool b, double x, double y) { return b ? x : y; }

QChar decimalSeparator();
// Turns the first "." into "," (or the reverse) to match the locale's separator, then tells whether
// the text is empty or a number.
bool fixDecimalText(QString &s);
double msToDayFraction(qint64 ms);
bool splitPair(const QString &s, const QString &sep, QString &left, QString &right);
quint16 currentMonth(const QDateTime &now);
quint16 dayIndex(DayNumberTime dt);   // Monday 1 ... Sunday 7
// A real written with the locale's separator, without trailing zeros ("-30", "-12,5").
QString floatToText(double value);
