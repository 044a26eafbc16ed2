#include "supervision/Listening.h"

#include "common/JournalSink.h"
#include "common/ViewRefresh.h"
#include "recording/Recorders.h"

void Listening::choose(Recorder &rec)
{
    if (m_state.Chosen == rec.number)
        return;
    m_state.Chosen = rec.number;
    if (m_state.On)
        setListening(rec, true);
    else
        m_view.refreshStatusStrip();
}

Recorder &Listening::chosen() const
{
    Recorder *rec = m_recorders.find(m_state.Chosen);
    return rec ? *rec : *m_recorders.begin();
}

void Listening::setListening(Recorder &rec, bool on)
{
    m_state.Chosen = rec.number;
    m_state.On = on;
    m_state.Name = rec.settings.Name;
    m_view.refreshStatusStrip();
    if (on)
        for (Recorder &other : m_recorders)
            if (&other != &rec && other.engine() && other.engine()->IsMonitorOutput())
                monitorOutput(other, false);
    monitorOutput(rec, on);
}

// The input stream is stopped and restarted around the change, and the meter reconnected, as the
// operator expects from the button; a failure is journaled and never leaves the meter muted.
void Listening::monitorOutput(Recorder &rec, bool listen)
{
    AudioCtl *engine = rec.engine();
    if (!engine) {
        m_journal.addError(QStringLiteral("Erreur Windows : Moteur audio absent"));
        return;
    }
    m_state.MonitorRouting = true;
    m_view.refreshStatusStrip();
    try {
        rewire(*engine, listen);
    } catch (const AudioCtlError &e) {
        m_journal.addError(QStringLiteral("Erreur Windows : ") + QString::fromUtf8(e.what()));
    }
    m_state.MonitorRouting = false;
    m_view.refreshStatusStrip();
}

void Listening::rewire(AudioCtl &engine, bool listen)
{
    if (engine.IsMonitorOutput())
        engine.SetMonitorOutput(false);
    const bool streamWasEnabled = engine.IsStreamEnabled();
    if (streamWasEnabled)
        engine.SetStreamEnabled(false);
    try {
        if (listen)
            engine.SetMonitorOutput(true);
    } catch (const AudioCtlError &) {
        if (streamWasEnabled)
            engine.SetStreamEnabled(true);   // the meter and the recording need their stream back
        throw;
    }
    if (streamWasEnabled)
        engine.SetStreamEnabled(true);   // the meter follows the input again
}
