#pragma once
// Listening to the recorded input on the default playback device: switching it on and off, and the
// rewiring of the engine's listening output, during which the state's `MonitorRouting` keeps the level meter
// quiet. Listening neither needs nor changes the recorder's state and is never saved. UI thread; the
// engine switches its output and stream at once, so nothing waits.

#include "common/Types.h"

#include <QString>

class AudioCtl;
class JournalSink;
class Recorder;
class Recorders;
class ViewRefresh;

class Listening {
public:
    Listening(ListeningState &state, const Recorders &recorders, JournalSink &journal, ViewRefresh &view)
        : m_state(state), m_recorders(recorders), m_journal(journal), m_view(view)
    {
    }

    // The operator switches listening to the recorder's input on or off; one input is heard at a
    // time, so switching one on switches the others off.
    void setListening(Recorder &rec, bool on);
    void monitorOutput(Recorder &rec, bool listen);
    // The operator chose a recorder's panel; listening, when on, moves to its input.
    void choose(Recorder &rec);
    Recorder &chosen() const;

private:
    void rewire(AudioCtl &engine, bool listen);

    ListeningState &m_state;
    const Recorders &m_recorders;
    JournalSink &m_journal;
    ViewRefresh &m_view;
};
