#include "supervision/FaultCounters.h"

#include "common/Recorders.h"
#include "common/ViewRefresh.h"

void FaultCounters::Faults_Refresh()
{
    int total = m_faults.CpuUsage.FaultCount + m_faults.SystemErr.FaultCount;
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        total += m_recorders[idx].Faults.DetectSilence.FaultCountLeft + m_recorders[idx].Faults.DetectSilence.FaultCountRight;
    m_faults.TotalFaultCount = total;
    m_view.App_GuiRefresh_Faults();
}

void FaultCounters::Faults_DetectSilenceCount(int idx, bool bLeft, bool bRight)
{
    SilenceWatch &s = m_recorders[idx].Faults.DetectSilence;
    s.FaultCountLeft += bLeft ? 1 : 0;
    s.FaultCountRight += bRight ? 1 : 0;
    Faults_Refresh();
}

void FaultCounters::Faults_DetectSilenceReset(int idx, bool bLeft, bool bRight)
{
    SilenceWatch &s = m_recorders[idx].Faults.DetectSilence;
    if (bLeft)
        s.FaultCountLeft = 0;
    if (bRight)
        s.FaultCountRight = 0;
    Faults_Refresh();
}

void FaultCounters::Faults_CpuUsageReset()
{
    m_faults.CpuUsage.FaultCount = 0;
    m_faults.CpuUsage.OverloadCount = 0;
    m_faults.CpuUsage.OverloadDuration = 0;
    Faults_Refresh();
}

void FaultCounters::Faults_CpuUsageCount()
{
    ++m_faults.CpuUsage.FaultCount;
    Faults_Refresh();
}

void FaultCounters::Faults_ResetAll()
{
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        Faults_DetectSilenceReset(idx, true, true);
        MailAlertState &mails = m_recorders[idx].ComNet.Mails;
        mails.Count = 0;
        mails.counterReset = true;
    }
    Faults_CpuUsageReset();
    Faults_Refresh();
}
