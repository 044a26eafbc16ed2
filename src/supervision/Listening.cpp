#include "supervision/Listening.h"

#include "common/JournalSink.h"
#include "common/Recorders.h"
#include "common/ViewRefresh.h"
#include "recording/AudioEngines.h"

void Listening::setListening(int tag, bool on)
{
    if (!Recorders::isIndex(tag))
        return;
    m_state.On = on;
    m_state.Name = m_recorders[tag].Name;
    m_view.refreshStatusStrip();
    monitorOutput(tag, on);
}

// The input stream is stopped and restarted around the change, and the meter reconnected, as the
// operator expects from the button; a failure is journaled and never leaves the meter muted.
void Listening::monitorOutput(int idx, bool bListen)
{
    AudioCtl *engine = m_engines.AudioCapture(1);
    if (!engine) {
        m_journal.addError(QStringLiteral("Erreur Windows : Moteur audio absent"));
        return;
    }
    m_state.MonitorRouting = true;
    m_view.refreshStatusStrip();
    try {
        rewire(*engine, idx, bListen);
    } catch (const AudioCtlError &e) {
        m_journal.addError(QStringLiteral("Erreur Windows : ") + QString::fromUtf8(e.what()));
    }
    m_state.MonitorRouting = false;
    m_view.refreshStatusStrip();
}

void Listening::rewire(AudioCtl &engine, int idx, bool bListen)
{
    if (engine.IsMonitorOutput())
        engine.SetMonitorOutput(false);
    const bool streamWasEnabled = engine.IsStreamEnabled();
    if (streamWasEnabled)
        engine.SetStreamEnabled(false);
    try {
        if (bListen && idx == 1)   // the output follows the input of recorder 1 only
            engine.SetMonitorOutput(true);
    } catch (const AudioCtlError &) {
        if (streamWasEnabled)
            engine.SetStreamEnabled(true);   // the meter and the recording need their stream back
        throw;
    }
    if (streamWasEnabled)
        engine.SetStreamEnabled(true);   // the meter follows the input again
}
