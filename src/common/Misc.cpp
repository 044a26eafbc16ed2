/*
 * Converts and splits small values; the default QLocale decides how reals are read and written.
 */
#include "common/Misc.h"

#include <QLocale>

QChar decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar('.') : point.at(0);
}

bool fixDecimalText(QString &s)
{
    const QChar sep = decimalSeparator();
    if (sep == QChar(',')) {
        const qsizetype i = s.indexOf(QChar('.'));
        if (i >= 0)
            s[i] = QChar(',');
    } else if (sep == QChar('.')) {
        const qsizetype i = s.indexOf(QChar(','));
        if (i >= 0)
            s[i] = QChar('.');
    }
    if (s.isEmpty())
        return true;
    bool ok = false;
    QLocale().toDouble(s.trimmed(), &ok);
    return ok;
}

double msToDayFraction(qint64 ms)
{
    // Milliseconds in a day: 43200000 gives 0.5.
    return double(ms) / 86400000.0;
}

bool splitPair(const QString &s, const QString &sep, QString &left, QString &right)
{
    left.clear();
    right.clear();
    // indexOf would find an empty separator at 0, so it counts as absent.
    const qsizetype pos = sep.isEmpty() ? -1 : s.indexOf(sep);
    if (pos < 0)
        return false;
    left = s.left(pos).trimmed();
    right = s.mid(pos + 1).trimmed();
    // On false the halves found stay set: "a=" split at "=" leaves left as "a".
    return !left.isEmpty() && !right.isEmpty();
}

quint16 currentMonth(const QDateTime &now)
{
    return now.date().isValid() ? quint16(now.date().month()) : 0;
}

quint16 dayIndex(DayNumberTime dt)
{
    return quint16(toQDateTime(dt).date().dayOfWeek());   // Qt counts Monday 1 ... Sunday 7
}

QString floatToText(double value)
{
    QLocale locale;
    // Otherwise 1234.5 could gain a thousands separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, not
    // 0.30000000000000004.
    return locale.toString(value, 'g', 15);
}
