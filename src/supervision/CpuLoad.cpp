#include "supervision/CpuLoad.h"

#include "common/CpuUsageReader.h"
#include "common/JournalSink.h"
#include "common/Recorders.h"
#include "common/ViewRefresh.h"
#include "recording/RecorderControl.h"
#include "supervision/FaultCounters.h"

#include <cmath>

void CpuLoad::switchCpuUsage(bool byOperator)
{
    CpuLoadWatch &cpu = m.faults.CpuUsage;
    if (byOperator)
        cpu.Active = !cpu.Active;
    if (!cpu.Active)
        measurementEnds();
    m.view.refreshStatusStrip();
}

// Nothing is measured any more, so nothing can say the overload is over: it ends now, and the
// recordings it paused go on.
void CpuLoad::measurementEnds()
{
    CpuLoadWatch &cpu = m.faults.CpuUsage;
    cpu.CPULoad = 0;
    cpu.OverloadDuration = 0;
    if (cpu.CPUOverload)
        overloadEnds();
}

void CpuLoad::applyPrefs()
{
    m.faults.CpuUsage.Active = m.prefs.AppShowCpuUsage;
    switchCpuUsage(false);
}

void CpuLoad::cpuUsageStep()
{
    CpuLoadWatch &cpu = m.faults.CpuUsage;
    if (!cpu.Active)
        return;
    cpu.CPULoad = int(std::nearbyint(m.reader.GetUsage()));   // halves to even
    m.view.refreshStatusStrip();
    if (cpu.CPULoad >= OverloadPercent) {
        cpu.CPULoadOKDuration = 0;
        // An overload that goes on after its counters were reset is still the same overload.
        if (++cpu.OverloadDuration == OverloadSeconds && !cpu.CPUOverload)
            overloadBegins(cpu.CPULoad);
        return;
    }
    cpu.OverloadDuration = 0;
    if (cpu.CPUOverload && ++cpu.CPULoadOKDuration >= OverloadSeconds)
        overloadEnds();
}

void CpuLoad::overloadBegins(int load)
{
    CpuLoadWatch &cpu = m.faults.CpuUsage;
    cpu.CPUOverload = true;
    ++cpu.OverloadCount;
    m.counters.countCpuUsage();
    if (m.prefs.CpuOverloadLogInsertMsg)
        m.journal.addWarning(QStringLiteral("Charge Processeur élevée : %1 %").arg(QString::number(load)));
    if (!m.prefs.CpuOverloadPauseRec)
        return;
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        const TKorvanel &k = m.recorders[idx];
        if (k.RecInProgress && !k.Paused) {
            m.recorder.pause(idx);
            m_pausedByLoad[idx] = true;
        }
    }
}

void CpuLoad::overloadEnds()
{
    CpuLoadWatch &cpu = m.faults.CpuUsage;
    cpu.CPUOverload = false;
    cpu.CPULoadOKDuration = 0;
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        if (!m_pausedByLoad[idx])
            continue;
        m_pausedByLoad[idx] = false;
        if (m.recorders[idx].RecInProgress && m.recorders[idx].Paused)
            m.recorder.resume(idx);
    }
}
