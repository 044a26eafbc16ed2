#include "supervision/Listening.h"

#include "app/KorvanelApp.h"

void Listening::btnMonitorInput1Click(int tag, bool on)
{
    if (tag < 1 || tag > KorvanelCount)
        return;
    const QString text = on ? QStringLiteral("Ecoute : Activée (%1)").arg(m_app.Korvanels[tag].Name)
                            : QStringLiteral("Ecoute : Désactivée");
    m_app.view().update([&](MainView &v) {
        v.monitorText = text;
        v.monitorOn = on;
    });
    Multimedia_MonitorOutput(tag, on);
}

// The input stream is stopped and restarted around the change, and the meter reconnected, as the
// operator expects from the button; a failure is journaled and never leaves the meter muted.
void Listening::Multimedia_MonitorOutput(int idx, bool bListen)
{
    MonitorRouting = true;
    m_app.view().update([](MainView &v) { v.routingBusy = true; });
    try {
        rewire(idx, bListen);
    } catch (const AudioCtlError &e) {
        m_app.App_OnException(QString::fromUtf8(e.what()));
    }
    m_app.view().update([](MainView &v) { v.routingBusy = false; });
    MonitorRouting = false;
}

void Listening::rewire(int idx, bool bListen)
{
    AudioCtl *engine = m_app.AudioCapture(1);
    if (!engine)
        throw AudioCtlError("Moteur audio absent");
    if (engine->IsMonitorOutput()) {
        engine->SetMonitorOutput(false);
        m_app.Misc_Delay(100);
    }
    m_app.Misc_Delay(100);   // the output's input is disconnected
    const bool streamWasEnabled = engine->IsStreamEnabled();
    if (streamWasEnabled) {
        engine->SetStreamEnabled(false);
        m_app.Misc_Delay(100);
    }
    try {
        m_app.Misc_Delay(100);   // the output follows the input of recorder 1 only
        if (bListen && idx == 1) {
            engine->SetMonitorOutput(true);
            m_app.Misc_Delay(100);
        }
    } catch (const AudioCtlError &) {
        if (streamWasEnabled)
            engine->SetStreamEnabled(true);   // the meter and the recording need their stream back
        throw;
    }
    if (streamWasEnabled) {
        engine->SetStreamEnabled(true);
        m_app.Misc_Delay(100);
    }
    m_app.Misc_Delay(50);    // the meter is reconnected to the input
    m_app.Misc_Delay(50);
}
