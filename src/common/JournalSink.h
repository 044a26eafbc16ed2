#pragma once
// Where subsystems report what happens: each call becomes one line of today's journal (the journal
// implements it; its time comes from the clock). UI thread.

#include "common/DateTime.h"

#include <QString>

struct RecorderData;

class JournalSink {
public:
    virtual ~JournalSink() = default;
    virtual void addEvent(const QString &s) = 0;
    virtual void addInfo(const QString &s) = 0;
    virtual void addOk(const QString &s) = 0;
    virtual void addWarning(const QString &s) = 0;
    virtual void addError(const QString &s) = 0;
    virtual void addSystemError(const QString &s) = 0;
    virtual void addDebug(const QString &s) = 0;
    // `rec`: the recorder the fault is of, whose mail settings announce it (none: the first recorder's).
    virtual void addFaultStart(DayNumberTime DTStart, const QString &s, RecorderData *rec = nullptr) = 0;
    virtual void addFaultEnd(DayNumberTime DTStart, DayNumberTime DTEnd, const QString &s,
                             RecorderData *rec = nullptr) = 0;
};
