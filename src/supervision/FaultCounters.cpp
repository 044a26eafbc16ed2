#include "supervision/FaultCounters.h"

#include "common/Recorders.h"
#include "common/ViewRefresh.h"

void FaultCounters::refreshFaults()
{
    int total = m_faults.CpuUsage.FaultCount + m_faults.SystemErr.FaultCount;
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        total += m_recorders[idx].Faults.DetectSilence.FaultCountLeft + m_recorders[idx].Faults.DetectSilence.FaultCountRight;
    m_faults.TotalFaultCount = total;
    m_view.refreshFaultLabel();
}

void FaultCounters::countSilence(int idx, bool bLeft, bool bRight)
{
    SilenceWatch &s = m_recorders[idx].Faults.DetectSilence;
    s.FaultCountLeft += bLeft ? 1 : 0;
    s.FaultCountRight += bRight ? 1 : 0;
    refreshFaults();
}

void FaultCounters::resetSilenceDetection(int idx, bool bLeft, bool bRight)
{
    SilenceWatch &s = m_recorders[idx].Faults.DetectSilence;
    if (bLeft)
        s.FaultCountLeft = 0;
    if (bRight)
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
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        resetSilenceDetection(idx, true, true);
        MailAlertState &mails = m_recorders[idx].ComNet.Mails;
        mails.Count = 0;
        mails.counterReset = true;
    }
    resetCpuUsage();
    refreshFaults();
}
