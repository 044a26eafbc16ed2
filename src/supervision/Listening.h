#pragma once
// Listening to the recorded input on the default playback device: switching it on and off, and the
// rewiring of the engine's listening output, during which the state's `MonitorRouting` keeps the level meter
// quiet. Listening neither needs nor changes the recorder's state and is never saved. UI thread; the
// engine switches its output and stream at once, so nothing waits.

#include "common/Types.h"

#include <QString>

class AudioCtl;
class AudioEngines;
class JournalSink;
class Recorders;
class ViewRefresh;

class Listening {
public:
    Listening(ListeningState &state, const Recorders &recorders, AudioEngines &engines, JournalSink &journal,
              ViewRefresh &view)
        : m_state(state), m_recorders(recorders), m_engines(engines), m_journal(journal), m_view(view)
    {
    }

    // The operator switches listening to recorder `tag`'s input on or off.
    void setListening(int tag, bool on);
    void monitorOutput(int idx, bool bListen);

private:
    void rewire(AudioCtl &engine, int idx, bool bListen);

    ListeningState &m_state;
    const Recorders &m_recorders;
    AudioEngines &m_engines;
    JournalSink &m_journal;
    ViewRefresh &m_view;
};
