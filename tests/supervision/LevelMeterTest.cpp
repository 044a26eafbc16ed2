// The level handler: bar meter, history chart, its guards, a stalled stream and when it polls.
#include "AppFixture.h"
#include "supervision/LevelMeter.h"
#include "supervision/Listening.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct MeterFixture {
    MeterFixture()
    {
        Recorder &k = f.firstRecorder();
        k.setEngine(f.app->recorders().factory().create());
        k.run.activate();
        k.run.startRecording();
        f.app->userPrefs().VuGraphEnabled = true;
    }
    void peak(double left, double right)
    {
        meter.channelLevel(f.firstRecorder(), 0, left, 0, LevelMeter::FullScale);
        meter.channelLevel(f.firstRecorder(), 1, right, 0, LevelMeter::FullScale);
    }
    const RecorderPanelView &panel() const { return f.app->view().get().recorders[0]; }

    AppFixture f;
    Listening &listening = f.app->listening();
    LevelMeter &meter = f.app->levelMeter();
};
}

// Catches a wrong full-scale reference or a bar not truncated to whole percent.
TEST(LevelMeter, BarFollowsThePeak)
{
    struct Case {
        double peak;
        int bar;
    };
    const Case cases[] = {{32767, 100}, {0, 0}, {16384, 50}, {327, 0}};
    MeterFixture m;
    for (const Case &c : cases) {
        m.peak(c.peak, c.peak);
        EXPECT_EQ(m.panel().meterLeft, c.bar) << c.peak;
        EXPECT_EQ(m.panel().meterRight, c.bar) << c.peak;
    }
}

// Catches a handler that runs during start-up, closing, the listening rewiring or a file change,
// or with its panel hidden: any of these would draw half-built state.
TEST(LevelMeter, GuardsIgnoreTheEvent)
{
    const std::function<void(MeterFixture &)> guards[] = {
        [](MeterFixture &m) { m.f.app->state().AppStarting = true; },
        [](MeterFixture &m) { m.f.app->state().AppClosing = true; },
        [](MeterFixture &m) { m.f.app->listeningState().MonitorRouting = true; },
        [](MeterFixture &m) { m.f.firstRecorder().run.RecFileChangeInProgress = true; },
        [](MeterFixture &m) { m.f.firstRecorder().settings.PanelVisible = false; },
    };
    for (size_t i = 0; i < std::size(guards); ++i) {
        MeterFixture m;
        guards[i](m);
        m.peak(32767, 32767);
        EXPECT_EQ(m.panel().meterLeft, 0) << "guard " << i;
        EXPECT_TRUE(m.panel().seriesLeft.isEmpty()) << "guard " << i;
        EXPECT_EQ(m.f.app->view().levels(1).historyLeft.back(), 0) << "guard " << i;
    }
}

// Catches an unknown channel, a zero full scale or a level that is not a number reaching the
// arrays (out-of-range index, division by zero).
TEST(LevelMeter, MalformedEventsAreIgnored)
{
    MeterFixture m;
    Recorder &k = m.f.firstRecorder();
    m.meter.channelLevel(k, 2, 32767, 0, 32767);
    m.meter.channelLevel(k, 0, 32767, 0, 0);
    m.meter.channelLevel(k, 0, std::nan(""), 0, 32767);
    EXPECT_EQ(m.panel().meterLeft, 0);
}

// Catches history that moves outside a recording or with the graph switched off, and a bar meter
// that stops moving between recordings.
TEST(LevelMeter, HistoryNeedsRecordingAndTheGraph)
{
    const std::function<void(Recorder &, AppSettings &)> changes[] = {
        [](Recorder &k, AppSettings &) { k.run.stopRecording(); },
        [](Recorder &k, AppSettings &) { k.run.deactivate(); },
        [](Recorder &, AppSettings &p) { p.VuGraphEnabled = false; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        MeterFixture m;
        m.peak(3276.7, 3276.7);   // -20 dB while recording
        const QList<double> picture = m.panel().seriesLeft;
        changes[i](m.f.firstRecorder(), m.f.app->userPrefs());
        m.peak(32767, 16384);
        EXPECT_EQ(m.panel().meterLeft, 100) << i;
        EXPECT_EQ(m.panel().meterRight, 50) << i;
        EXPECT_EQ(m.panel().seriesLeft, picture) << i;
        EXPECT_EQ(m.f.app->view().levels(1).historyLeft.back(), 10) << i;
    }
}

// Catches channels drawn in the wrong half, a history that does not scroll, or series not 128
// points long.
TEST(LevelMeter, ChartDrawsLeftLowRightHigh)
{
    MeterFixture m;
    m.peak(32767, 16384);   // left 100 %, right 50 %
    m.peak(0, 32767);       // left 0 %, right 100 %
    const RecorderPanelView p = m.panel();
    ASSERT_EQ(p.seriesLeft.size(), VuHistoryLength);
    ASSERT_EQ(p.seriesRight.size(), VuHistoryLength);
    EXPECT_DOUBLE_EQ(p.seriesLeft.back(), 0.0);
    EXPECT_DOUBLE_EQ(p.seriesRight.back(), 100.0);
    EXPECT_DOUBLE_EQ(p.seriesLeft[VuHistoryLength - 2], 50.0);    // the previous left peak, one step older
    EXPECT_DOUBLE_EQ(p.seriesRight[VuHistoryLength - 2], 75.0);
    EXPECT_DOUBLE_EQ(p.seriesLeft.front(), 0.0);
    EXPECT_DOUBLE_EQ(p.seriesRight.front(), 50.0);   // an empty right history sits on the middle line
    for (int i = 0; i < VuHistoryLength; ++i) {
        EXPECT_LE(p.seriesLeft[i], 50.0);
        EXPECT_GE(p.seriesRight[i], 50.0);
    }
}

// Catches a frozen bar when the engine stops delivering peaks: after a few silent readings the
// meter shows silence; a late measurement alone changes nothing.
TEST(LevelMeter, StalledStreamShowsAsSilence)
{
    MeterFixture m;
    m.f.engine->peaks = {32767, 32767, 1};
    m.meter.poll();
    EXPECT_EQ(m.panel().meterLeft, 100);
    for (int i = 1; i < LevelMeter::StallPolls; ++i)
        m.meter.poll();
    EXPECT_EQ(m.panel().meterLeft, 100);   // only late so far
    m.meter.poll();
    EXPECT_EQ(m.panel().meterLeft, 0);
    EXPECT_EQ(m.panel().meterRight, 0);
    m.f.engine->peaks = {16384, 0, 2};
    m.meter.poll();
    EXPECT_EQ(m.panel().meterLeft, 50);
}

// Catches a poll timer that is not started or stopped on request, a timer or a capture stream
// that keeps waking the program while no window shows the meter, or either not coming back when
// the window does.
TEST(LevelMeter, TimerAndStreamRunWhenStartedAndDisplayed)
{
    MeterFixture m;
    m.f.engine->SetStreamEnabled(true);
    EXPECT_FALSE(m.meter.isRunning());
    m.meter.start();
    EXPECT_TRUE(m.meter.isRunning());
    m.meter.setDisplayed(false);
    EXPECT_FALSE(m.meter.isRunning());
    EXPECT_FALSE(m.f.engine->IsStreamEnabled());
    m.meter.setDisplayed(true);
    EXPECT_TRUE(m.meter.isRunning());
    EXPECT_TRUE(m.f.engine->IsStreamEnabled());
    m.meter.stop();
    EXPECT_FALSE(m.meter.isRunning());
    m.meter.setDisplayed(true);
    EXPECT_FALSE(m.meter.isRunning());
}
