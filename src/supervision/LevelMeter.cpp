#include "supervision/LevelMeter.h"

#include "common/AppState.h"
#include "common/Recorders.h"
#include "common/ViewRefresh.h"
#include "recording/AudioEngines.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// What the window shows of a recorder's levels: a steady input leaves it as it was, and then the
// view is not recomputed.
struct ShownLevels {
    int left = 0;
    int right = 0;
    bool chartShown = false;
    std::array<int, VuHistoryLength> historyLeft{};
    std::array<int, VuHistoryLength> historyRight{};
    bool operator==(const ShownLevels &) const = default;
};

ShownLevels shownLevels(const TKorvanel &k)
{
    return {k.MeterLeft, k.MeterRight, k.VuChartShown, k.vuDataLeft, k.vuDataRight};
}
}

LevelMeter::LevelMeter(Recorders &recorders, const AppSettings &prefs, const AppState &state, AudioEngines &engines,
                       const ListeningState &listening, ViewRefresh &view, QObject *parent)
    : QObject(parent), m_recorders(recorders), m_prefs(prefs), m_state(state), m_engines(engines),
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
    AudioCtl *engine = m_engines.AudioCapture(1);
    if (!engine || engine->IsStreamEnabled() == displayed)
        return;
    try {
        engine->SetStreamEnabled(displayed);
    } catch (const AudioCtlError &) {
        // No usable input: there is nothing to tap.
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
    AudioPeaks peaks;
    bool fresh = false;
    if (AudioCtl *engine = m_engines.AudioCapture(1)) {
        try {
            peaks = engine->GetPeaks();
            fresh = peaks.sequence != m_lastSequence;
        } catch (const AudioCtlError &) {
            fresh = false;
        }
    }
    if (fresh) {
        m_lastSequence = peaks.sequence;
        m_stalePolls = 0;
    } else {
        m_stalePolls = std::min(m_stalePolls + 1, StallPolls);
        if (m_stalePolls < StallPolls)
            return;   // the next measurement is merely late
        peaks.left = peaks.right = 0;
    }
    // Both channels, then at most one refresh of the view.
    const ShownLevels before = shownLevels(m_recorders[1]);
    const bool left = storeLevel(1, 0, peaks.left, FullScale);
    const bool right = storeLevel(1, 1, peaks.right, FullScale);
    if ((left || right) && shownLevels(m_recorders[1]) != before)
        m_view.refreshLevels(1);
}

void LevelMeter::channelLevel(int tag, int AChannel, double AValue, double, double AMax)
{
    if (!Recorders::isIndex(tag))
        return;
    const ShownLevels before = shownLevels(m_recorders[tag]);
    if (storeLevel(tag, AChannel, AValue, AMax) && shownLevels(m_recorders[tag]) != before)
        m_view.refreshLevels(tag);
}

bool LevelMeter::storeLevel(int tag, int AChannel, double AValue, double AMax)
{
    if (m_state.AppStarting || m_state.AppClosing || m_listening.MonitorRouting)
        return false;
    if (!Recorders::isIndex(tag) || (AChannel != 0 && AChannel != 1))
        return false;
    TKorvanel &k = m_recorders[tag];
    if (!k.PanelVisible || k.RecFileChangeInProgress)
        return false;
    if (!(AMax > 0) || !std::isfinite(AValue))
        return false;   // a meter without a full scale gives no percentage
    (AChannel == 0 ? k.MeterLeft : k.MeterRight) = std::clamp(int(AValue * 100.0 / AMax), 0, 100);
    if (k.Active && k.RecInProgress && m_prefs.VuGraphEnabled)
        advanceHistory(tag, AChannel);
    return true;
}

// Scrolls the channel's history by one and puts both current bar values at the end.
void LevelMeter::advanceHistory(int idx, int AChannel)
{
    TKorvanel &k = m_recorders[idx];
    auto &history = AChannel == 0 ? k.vuDataLeft : k.vuDataRight;
    std::copy(history.begin() + 1, history.end(), history.begin());
    k.vuDataLeft.back() = k.MeterLeft;
    k.vuDataRight.back() = k.MeterRight;
    k.VuChartShown = true;
}
