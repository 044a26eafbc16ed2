#include "supervision/LevelMeter.h"

#include "common/AppState.h"
#include "common/MainViewState.h"
#include "common/ViewRefresh.h"
#include "recording/Recorders.h"

#include <algorithm>
#include <cmath>

LevelMeter::LevelMeter(Recorders &recorders, const AppSettings &prefs, const AppState &state, MainViewState &viewState,
                       const ListeningState &listening, ViewRefresh &view, QObject *parent)
    : QObject(parent), m_recorders(recorders), m_prefs(prefs), m_state(state), m_viewState(viewState),
      m_listening(listening), m_view(view)
{
    m_timer.setInterval(PollMs);
    connect(&m_timer, &QTimer::timeout, this, &LevelMeter::poll);
}

void LevelMeter::start()
{
    m_started = true;
    runTimerIfWanted();
}

void LevelMeter::stop()
{
    m_started = false;
    runTimerIfWanted();
}

// The meter's tap on the capture stream follows the window too: a recorder that only waits,
// with nothing shown, lets the capture sleep (recording and listening keep it running).
void LevelMeter::setDisplayed(bool displayed)
{
    m_displayed = displayed;
    runTimerIfWanted();
    for (Recorder &rec : m_recorders) {
        AudioCtl *engine = rec.engine();
        if (!engine || engine->IsStreamEnabled() == displayed)
            continue;
        try {
            engine->SetStreamEnabled(displayed);
        } catch (const AudioCtlError &) {
            // No usable input: there is nothing to tap.
        }
    }
}

void LevelMeter::runTimerIfWanted()
{
    const bool wanted = m_started && m_displayed;
    if (wanted && !m_timer.isActive())
        m_timer.start();
    else if (!wanted)
        m_timer.stop();
}

void LevelMeter::poll()
{
    for (Recorder &rec : m_recorders)
        pollRecorder(rec);
}

// The short-term loudness beside the meter, while the operator asks for it and a file is recorded.
bool LevelMeter::storeShortTerm(const Recorder &rec)
{
    int tenths = INT_MIN;
    if (AudioCtl *engine = rec.engine(); engine && m_prefs.LoudnessShowShortTerm && rec.run.recording()) {
        const double lufs = engine->GetShortTermLoudness();
        if (std::isfinite(lufs))
            tenths = int(std::lround(lufs * 10));
    }
    int &shown = m_viewState.levels(rec.number).shortTermTenths;
    const bool changed = shown != tenths;
    shown = tenths;
    return changed;
}

void LevelMeter::pollRecorder(Recorder &rec)
{
    if (storeShortTerm(rec))
        m_view.refreshLevels(rec);
    AudioPeaks peaks;
    bool fresh = false;
    if (AudioCtl *engine = rec.engine()) {
        try {
            peaks = engine->GetPeaks();
            fresh = peaks.sequence != m_lastPolls[rec.number].sequence;
        } catch (const AudioCtlError &) {
            fresh = false;
        }
    }
    Poll &last = m_lastPolls[rec.number];
    if (fresh) {
        last.sequence = peaks.sequence;
        last.stale = 0;
    } else {
        last.stale = std::min(last.stale + 1, StallPolls);
        if (last.stale < StallPolls)
            return;   // the next measurement is merely late
        peaks.left = peaks.right = 0;
    }
    // Both channels, then at most one refresh of the view.
    const RecorderLevels before = m_viewState.levels(rec.number);
    const bool left = storeLevel(rec, 0, peaks.left, FullScale);
    const bool right = storeLevel(rec, 1, peaks.right, FullScale);
    if ((left || right) && m_viewState.levels(rec.number) != before)
        m_view.refreshLevels(rec);
}

void LevelMeter::channelLevel(Recorder &rec, int channel, double value, double, double max)
{
    const RecorderLevels before = m_viewState.levels(rec.number);
    if (storeLevel(rec, channel, value, max) && m_viewState.levels(rec.number) != before)
        m_view.refreshLevels(rec);
}

bool LevelMeter::storeLevel(const Recorder &rec, int channel, double value, double max)
{
    if (m_state.AppStarting || m_state.AppClosing || m_listening.MonitorRouting)
        return false;
    if (channel != 0 && channel != 1)
        return false;
    if (!rec.settings.PanelVisible || rec.run.RecFileChangeInProgress)
        return false;
    if (!(max > 0) || !std::isfinite(value))
        return false;   // a meter without a full scale gives no percentage
    RecorderLevels &levels = m_viewState.levels(rec.number);
    (channel == 0 ? levels.meterLeft : levels.meterRight) = std::clamp(int(value * 100.0 / max), 0, 100);
    if (rec.run.active() && rec.run.recording() && m_prefs.VuGraphEnabled)
        advanceHistory(levels, channel);
    return true;
}

// Scrolls the channel's history by one and puts both current bar values at the end.
void LevelMeter::advanceHistory(RecorderLevels &levels, int channel)
{
    auto &history = channel == 0 ? levels.historyLeft : levels.historyRight;
    std::copy(history.begin() + 1, history.end(), history.begin());
    levels.historyLeft.back() = levels.meterLeft;
    levels.historyRight.back() = levels.meterRight;
    levels.chartShown = true;
}
