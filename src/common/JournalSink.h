#pragma once
// Where subsystems report what happens: each call becomes one line of today's journal (the journal
// implements it; its time comes from the clock). UI thread.

#include "common/DateTime.h"

#include <QString>

class JournalSink {
public:
    virtual ~JournalSink() = default;
    virtual void Log_AddEvent(const QString &s) = 0;
    virtual void Log_AddInfo(const QString &s) = 0;
    virtual void Log_AddOK(const QString &s) = 0;
    virtual void Log_AddWarning(const QString &s) = 0;
    virtual void Log_AddError(const QString &s) = 0;
    virtual void Log_AddSysError(const QString &s) = 0;
    virtual void Log_AddDebug(const QString &s) = 0;
    virtual void Log_AddFaultStart(DayNumberTime DTStart, const QString &s) = 0;
    virtual void Log_AddFaultEnd(DayNumberTime DTStart, DayNumberTime DTEnd, const QString &s) = 0;
};
