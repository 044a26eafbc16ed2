/*
 * Turns a line type into its French label, its colour and the text of its journal line, and a
 * label back into a type. composeLine joins time stamp, label and message and, for a fault end,
 * adds the duration from durationText. The functions keep no state between calls.
 */
#include "journal/LogLineFormat.h"

#include <cmath>

QString LogLineFormat::lineTypeName(quint8 type)
{
    switch (type) {
    case lltInfo: return QStringLiteral("Info");
    case lltEvent:
    case lltOK: return QStringLiteral("-");
    case lltDebug: return QStringLiteral("Debug");
    case lltError: return QStringLiteral("Erreur");
    case lltFaultStart: return QStringLiteral("Début Défaut");
    case lltFaultEnd: return QStringLiteral("Fin Défaut");
    case lltWarning: return QStringLiteral("Avertissement");
    case lltSysError: return QStringLiteral("Erreur Système");
    default: return QString();
    }
}

quint32 LogLineFormat::lineTypeColor(quint8 type)
{
    switch (type) {
    case lltError:
    case lltFaultStart:
    case lltSysError: return 0xFF0000;   // red
    case lltFaultEnd: return 0x008000;   // green
    case lltWarning: return 0x800000;    // maroon
    default: return 0x000000;
    }
}

LogLineType LogLineFormat::lineTypeFromName(const QString &name)
{
    // The order settles shared labels: an empty name gives lltNone, and "-" gives lltEvent because
    // it stands before lltOK, so lltOK does not survive a round trip through its name.
    static const LogLineType kOrder[] = {lltNone, lltInfo, lltEvent, lltOK, lltDebug,
                                          lltWarning, lltFaultStart, lltFaultEnd, lltError, lltSysError};
    for (LogLineType type : kOrder) {
        if (lineTypeName(type) == name)
            return type;
    }
    return lltInfo;
}

bool LogLineFormat::isFaultKind(quint8 type)
{
    return type == lltError || type == lltFaultStart || type == lltFaultEnd || type == lltWarning
        || type == lltSysError;
}

QString LogLineFormat::durationText(DayNumberTime from, DayNumberTime to)
{
    const double span = to - from;
    // The modulo catches a fraction that rounds up to 86400, which would print 24:00:00. A span of
    // 1.5 days leaves 0.5, so 43200 seconds and 12:00:00.
    qint64 seconds = std::llround((span - std::floor(span)) * 86400.0) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString LogLineFormat::composeLine(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, quint8 type,
                                       const QString &s)
{
    if (type == lltNone || type == lltInfo || type > lltSysError)
        return s;
    const QString stamp = journalStamp(toQDateTime(now));
    // All three texts go into one arg call, so a "%1" inside the message is not replaced.
    QString line = QStringLiteral("%1 : [%2] %3").arg(stamp, lineTypeName(type), s);
    if (type == lltFaultEnd)
        line += QStringLiteral(", Durée = ") + durationText(DTStart, DTEnd);
    return line;
}
