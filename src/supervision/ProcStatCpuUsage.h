#pragma once
// The machine's processor usage from /proc/stat: the share of non-idle time between two readings
// (the first reading gives 0). The file stays open and is read again from its start, into a buffer
// of its first line's size: the tick reads it every second. UI thread.

#include "common/CpuUsageReader.h"

#include <QString>
#include <QtGlobal>

#include <utility>

class ProcStatCpuUsage : public CpuUsageReader {
public:
    explicit ProcStatCpuUsage(QString path = QStringLiteral("/proc/stat")) : m_path(std::move(path)) {}
    ~ProcStatCpuUsage() override;
    ProcStatCpuUsage(const ProcStatCpuUsage &) = delete;
    ProcStatCpuUsage &operator=(const ProcStatCpuUsage &) = delete;

    double GetUsage() override;

private:
    // The busy and total times of the "cpu" line; false when the file cannot be read or the line is not there.
    bool readTimes(quint64 &busy, quint64 &total);

    QString m_path;
    int m_fd = -1;
    quint64 m_busy = 0;
    quint64 m_total = 0;
};
