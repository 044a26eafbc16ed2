/*
 * Watches the processor load and pauses recordings during a lasting overload. Each cpuUsageStep()
 * takes one reading; an unbroken run of high readings begins an overload and an unbroken run of
 * lower ones ends it. Switching the measurement off ends it at once. The state lives in the shared
 * fault counters, while each recorder's PausedByLoad remembers who was paused here.
 */
#include "supervision/CpuLoad.h"

#include "common/CpuUsageReader.h"
#include "common/JournalSink.h"
#include "recording/Recorders.h"
#include "common/ViewRefresh.h"
#include "recording/RecorderControl.h"
#include "supervision/FaultCounters.h"

#include <cmath>

void CpuLoad::switchCpuUsage(bool byOperator)
{
    CpuLoadWatch &cpu = m.faults.CpuUsage;
    // Only the operator's action toggles; applyPrefs() has already set the value and needs just
    // the consequences.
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
        // One high reading restarts the recovery count. Both durations count calls, so the calling
        // interval sets the real delay.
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
    for (Recorder &rec : m.recorders) {
        // Recordings the operator had already paused get no mark, so the end of the overload
        // leaves them paused.
        if (rec.run.recording() && !rec.run.paused()) {
            m.recorder.pause(rec);
            rec.run.PausedByLoad = true;
        }
    }
}

void CpuLoad::overloadEnds()
{
    CpuLoadWatch &cpu = m.faults.CpuUsage;
    cpu.CPUOverload = false;
    cpu.CPULoadOKDuration = 0;
    // The pause preference is not consulted here: turning it off during an overload must not leave
    // recordings paused.
    for (Recorder &rec : m.recorders) {
        if (!rec.run.PausedByLoad)
            continue;
        rec.run.PausedByLoad = false;
        // The recording may have stopped or been resumed meanwhile; then only the mark is cleared.
        if (rec.run.recording() && rec.run.paused())
            m.recorder.resume(rec);
    }
}
