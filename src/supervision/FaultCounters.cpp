/*
 * Changes the silence and CPU fault counts, then adds the total up again from its sources, so it
 * cannot drift from the counts behind it. Each count or reset here ends in refreshFaults(), which
 * also updates the label.
 */
#include "supervision/FaultCounters.h"

#include "recording/Recorders.h"
#include "common/ViewRefresh.h"

void FaultCounters::refreshFaults()
{
    int total = m_faults.CpuUsage.FaultCount + m_faults.SystemErr.FaultCount;
    for (Recorder &rec : m_recorders)
        total += rec.run.Faults.DetectSilence.FaultCountLeft + rec.run.Faults.DetectSilence.FaultCountRight;
    m_faults.TotalFaultCount = total;
    m_view.refreshFaultLabel();
}

void FaultCounters::countSilence(RecorderData &rec, bool left, bool right)
{
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    s.FaultCountLeft += left ? 1 : 0;
    s.FaultCountRight += right ? 1 : 0;
    refreshFaults();
}

void FaultCounters::resetSilenceDetection(RecorderData &rec, bool left, bool right)
{
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    if (left)
        s.FaultCountLeft = 0;
    if (right)
        s.FaultCountRight = 0;
    refreshFaults();
}

void FaultCounters::resetCpuUsage()
{
    m_faults.CpuUsage.FaultCount = 0;
    m_faults.CpuUsage.OverloadCount = 0;
    m_faults.CpuUsage.OverloadDuration = 0;
    refreshFaults();
}

void FaultCounters::countCpuUsage()
{
    ++m_faults.CpuUsage.FaultCount;
    refreshFaults();
}

void FaultCounters::resetAllFaults()
{
    for (Recorder &rec : m_recorders) {
        resetSilenceDetection(rec, true, true);
        MailAlertState &mails = rec.settings.ComNet.Mails;
        mails.Count = 0;
        // Marks the mail counter as already reset, so the hour change into hour 0 skips its own
        // reset; the change into another hour re-arms it.
        mails.counterReset = true;
    }
    resetCpuUsage();
    refreshFaults();
}
