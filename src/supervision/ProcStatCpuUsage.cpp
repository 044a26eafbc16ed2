/*
 * Turns the kernel's cumulative processor counters into a percentage by comparing each reading
 * with the previous one kept in the object.
 */
#include "supervision/ProcStatCpuUsage.h"

#include <QFile>
#include <QList>

double ProcStatCpuUsage::GetUsage()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    if (fields.size() < 5 || fields[0] != "cpu")
        return 0;
    quint64 total = 0;
    for (qsizetype i = 1; i < fields.size(); ++i)
        total += fields[i].toULongLong();
    const quint64 idle = fields[4].toULongLong() + (fields.size() > 5 ? fields[5].toULongLong() : 0);   // idle + iowait
    const quint64 busy = total - idle;
    const bool first = m_total == 0;
    const quint64 dTotal = total - m_total, dBusy = busy - m_busy;
    m_total = total;
    m_busy = busy;
    // If the total grew by 400 and busy by 100, this gives 25; an unchanged total gives 0 instead
    // of dividing by zero.
    return first || dTotal == 0 ? 0 : 100.0 * double(dBusy) / double(dTotal);
}
