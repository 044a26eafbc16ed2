#pragma once
// The machine's processor usage from /proc/stat: the share of non-idle time between two readings
// (the first reading gives 0). UI thread.

#include "common/CpuUsageReader.h"

#include <QtGlobal>

class ProcStatCpuUsage : public CpuUsageReader {
public:
    double GetUsage() override;

private:
    quint64 m_busy = 0;
    quint64 m_total = 0;
};
