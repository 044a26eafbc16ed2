#pragma once
// The recorder's life: activation and deactivation, starting the hour-slot recording (with its
// bounded retries and the unblocking test), stopping, pausing and resuming it, the start-up write
// test and the automatic restart, with their journal lines and the status looks of the panel.
// UI thread; the waits inside process events, so ticks and operator actions may run in between.

#include "app/MainViewState.h"

#include <QString>

class KorvanelApp;

class RecorderControl {
public:
    explicit RecorderControl(KorvanelApp &app) : m_app(app) {}

    // Status looks of the recorder panel.
    static StatusLook lookInactive();
    static StatusLook lookWaiting();
    static StatusLook lookStopped();     // stopped, paused or start failed
    static StatusLook lookRecording();

    // Operator events. `on` is the power button's new state.
    void btnStart1Click(int idx, bool on);
    void ActKorvanel1StartExecute(int idx);
    void ActKorvanel1StopExecute(int idx);
    void ActKorvanelStartAllExecute();
    void ActKorvanelStopAllExecute();

    // Activation and recording control.
    void Korvanel_Activate(int idx);
    void Korvanel_Deactivate(int idx);
    void Korvanel_RecStop(int idx);      // rethrows a failed StopRecord after its closing step
    void Korvanel_RecPause(int idx);
    void Korvanel_RecResume(int idx);
    QString Korvanel_GetFormatText(int idx) const;

    // The hourly cycle and the start-up operations.
    void Korvanel_RecStart(int idx);
    void Korvanel_WriteTestFile(int idx, int iWaveFormatIdx, const QString &sFile);
    void Korvanels_WriteTest();
    void Korvanels_AutoRestart();

    static constexpr int MaxRecStartErrors = 5;
    static constexpr int UnblockTestAtErrors = 3;

private:
    void setStatus(int idx, const StatusLook &look);
    void setElapsed(int idx, const QString &text);
    void setPowerButton(int idx, bool on);
    QString currentDeviceName(int idx) const;
    QString currentLineName(int idx) const;
    bool tryStartRecord(int idx, const QString &fileName);
    void recStartFailed(int idx);
    void closeSilenceFaults(int idx);
    void refreshAfter(int idx);

    KorvanelApp &m_app;
};
