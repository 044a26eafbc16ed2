#include "supervision/LevelMeter.h"

#include "app/KorvanelApp.h"
#include "supervision/Decibels.h"
#include "supervision/Listening.h"

#include <algorithm>
#include <cmath>

LevelMeter::LevelMeter(KorvanelApp &app, const Listening &listening, QObject *parent)
    : QObject(parent), m_app(app), m_listening(listening)
{
    m_timer.setInterval(PollMs);
    connect(&m_timer, &QTimer::timeout, this, &LevelMeter::poll);
}

void LevelMeter::start()
{
    m_timer.start();
}

void LevelMeter::stop()
{
    m_timer.stop();
}

void LevelMeter::poll()
{
    AudioPeaks peaks;
    bool fresh = false;
    if (AudioCtl *engine = m_app.AudioCapture(1)) {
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
    ALPPMMeter1ValueChange(1, 0, peaks.left, 0, FullScale);
    ALPPMMeter1ValueChange(1, 1, peaks.right, 0, FullScale);
}

void LevelMeter::ALPPMMeter1ValueChange(int tag, int AChannel, double AValue, double, double AMax)
{
    if (m_app.AppStarting || m_app.AppClosing || m_listening.MonitorRouting)
        return;
    if (tag < 1 || tag > KorvanelCount || (AChannel != 0 && AChannel != 1))
        return;
    const TKorvanel &k = m_app.Korvanels[tag];
    if (!k.PanelVisible || k.RecFileChangeInProgress)
        return;
    if (!(AMax > 0) || !std::isfinite(AValue))
        return;   // a meter without a full scale gives no percentage
    const int bar = std::clamp(int(AValue * 100.0 / AMax), 0, 100);
    m_app.view().update([&](MainView &v) { (AChannel == 0 ? v.recorder.meterLeft : v.recorder.meterRight) = bar; });
    if (!k.Active || !k.RecInProgress || !m_app.UserPrefs.VuGraphEnabled)
        return;
    advanceHistory(tag, AChannel);
    TFaultDetectSilence &silence = m_app.Korvanels[tag].Faults.DetectSilence;
    (AChannel == 0 ? silence.LevelLeft : silence.LevelRight) = FloatToDb(AValue);
}

// Scrolls the channel's history by one, puts both current bar values at the end and redraws both
// series: the left channel in the lower half of the chart, the right one in the upper half.
void LevelMeter::advanceHistory(int idx, int AChannel)
{
    TKorvanel &k = m_app.Korvanels[idx];
    auto &history = AChannel == 0 ? k.vuDataLeft : k.vuDataRight;
    std::copy(history.begin() + 1, history.end(), history.begin());
    const RecorderPanelView &r = m_app.view().get().recorder;
    k.vuDataLeft.back() = r.meterLeft;
    k.vuDataRight.back() = r.meterRight;
    QList<double> left, right;
    left.reserve(VuHistoryLength);
    right.reserve(VuHistoryLength);
    for (int i = 0; i < VuHistoryLength; ++i) {
        left << k.vuDataLeft[i] / 2.0;
        right << k.vuDataRight[i] / 2.0 + 50.0;
    }
    m_app.view().update([&](MainView &v) {
        v.recorder.seriesLeft = std::move(left);
        v.recorder.seriesRight = std::move(right);
    });
}
