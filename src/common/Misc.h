#pragma once
// Small helpers every subsystem uses. Pure functions.

#include "common/DateTime.h"

#include <QChar>
#include <QString>

inline QString Misc_IfThen(bool b, const QString &x, const QString &y) { return b ? x : y; }
inline int Misc_IfThen(bool b, int x, int y) { return b ? x : y; }
inline double Misc_IfThen(bool b, double x, double y) { return b ? x : y; }

QChar Misc_DecimalSeparator();
// Turns the first "." into "," (or the reverse) to match the locale's separator, then tells whether
// the text is empty or a number.
bool Misc_FixDecimalText(QString &s);
double Misc_MsToDateTime(qint64 ms);
bool Misc_SplitPair(const QString &s, const QString &sep, QString &left, QString &right);
quint16 Misc_CurrentMonth(const QDateTime &now);
quint16 Misc_DayIndex(DayNumberTime dt);   // Monday 1 ... Sunday 7
// A real written with the locale's separator, without trailing zeros ("-30", "-12,5").
QString Misc_FloatToText(double value);
