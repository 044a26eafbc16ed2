#include "supervision/ProcStatCpuUsage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

ProcStatCpuUsage::~ProcStatCpuUsage()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The first line: "cpu  user nice system idle iowait irq softirq steal guest guest_nice" (older
// kernels give fewer fields); every field counts in the total, idle and iowait are not busy.
bool ProcStatCpuUsage::readTimes(quint64 &busy, quint64 &total)
{
    if (m_fd < 0)
        m_fd = ::open(m_path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    char line[512];
    ssize_t got;
    do
        got = ::pread(m_fd, line, sizeof(line) - 1, 0);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        ::close(m_fd);   // opened again at the next reading
        m_fd = -1;
        return false;
    }
    line[got] = '\0';
    if (char *end = std::strchr(line, '\n'))
        *end = '\0';
    if (std::strncmp(line, "cpu ", 4) != 0)
        return false;
    quint64 fields[10] = {};
    int count = 0;
    const char *at = line + 4;
    while (count < 10) {
        char *next = nullptr;
        const unsigned long long value = std::strtoull(at, &next, 10);
        if (next == at)
            break;
        fields[count++] = value;
        at = next;
    }
    if (count < 4)
        return false;
    total = 0;
    for (int i = 0; i < count; ++i)
        total += fields[i];
    const quint64 idle = fields[3] + fields[4];   // idle + iowait
    busy = total - idle;
    return true;
}

double ProcStatCpuUsage::GetUsage()
{
    quint64 busy = 0, total = 0;
    if (!readTimes(busy, total))
        return 0;
    const bool first = m_total == 0;
    const quint64 dTotal = total - m_total, dBusy = busy - m_busy;
    m_total = total;
    m_busy = busy;
    return first || dTotal == 0 ? 0 : 100.0 * double(dBusy) / double(dTotal);
}
