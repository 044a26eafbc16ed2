#pragma once
// The journal's line types: their names, colours and layouts ("%s : [%s] %s"), and which of them
// go to the fault journal and to the incident mails. Pure functions, UI thread callers.

#include "common/DateTime.h"

#include <QString>

enum LogLineType : quint8 {
    lltNone = 0,
    lltInfo = 1,
    lltEvent = 2,
    lltDebug = 3,
    lltError = 4,
    lltOK = 5,
    lltFaultStart = 6,
    lltFaultEnd = 7,
    lltWarning = 8,
    lltSysError = 9,
};

class LogLineFormat {
public:
    static QString lineTypeName(quint8 type);
    static quint32 lineTypeColor(quint8 type);
    static LogLineType lineTypeFromName(const QString &name);
    static QString composeLine(DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd, quint8 type, const QString &s);

    // Errors, faults, warnings and system errors: copied to the fault journal and table.
    static bool isFaultKind(quint8 type);
    static bool isMailKind(quint8 type) { return type == lltFaultStart || type == lltFaultEnd; }
    // A duration shown as a time of day: only its part below 24 hours ("HH:NN:SS").
    static QString durationText(DayNumberTime from, DayNumberTime to);
};
