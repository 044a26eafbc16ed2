/*
 * Guards the recorder's phase: every transition but deactivate() goes through move(), which checks
 * the current phase before changing it.
 */
#include "common/RecorderRun.h"

#include <algorithm>

bool RecorderRun::active() const
{
    return m_phase != RecorderPhase::Off && m_phase != RecorderPhase::AwaitingDevice;
}

bool RecorderRun::move(std::initializer_list<RecorderPhase> from, RecorderPhase to)
{
    // A repeated call is refused too: a second pause() finds Paused, which its list lacks.
    if (std::find(from.begin(), from.end(), m_phase) == from.end())
        return false;
    m_phase = to;
    return true;
}

bool RecorderRun::activate() { return move({RecorderPhase::Off, RecorderPhase::AwaitingDevice}, RecorderPhase::Idle); }
// Resets the phase alone; the public fields keep their values.
void RecorderRun::deactivate() { m_phase = RecorderPhase::Off; }
bool RecorderRun::awaitDevice() { return move({RecorderPhase::Off}, RecorderPhase::AwaitingDevice); }
bool RecorderRun::startRecording()
{
    // A recorder waiting for space can start directly, without spaceReturned() first.
    return move({RecorderPhase::Idle, RecorderPhase::AwaitingSpace}, RecorderPhase::Recording);
}
bool RecorderRun::pause() { return move({RecorderPhase::Recording}, RecorderPhase::Paused); }
bool RecorderRun::resume() { return move({RecorderPhase::Paused}, RecorderPhase::Recording); }
bool RecorderRun::stopRecording() { return move({RecorderPhase::Recording, RecorderPhase::Paused}, RecorderPhase::Idle); }
// A running recording must pass through stopRecording() before it can wait for space.
bool RecorderRun::awaitSpace() { return move({RecorderPhase::Idle}, RecorderPhase::AwaitingSpace); }
bool RecorderRun::spaceReturned() { return move({RecorderPhase::AwaitingSpace}, RecorderPhase::Idle); }
