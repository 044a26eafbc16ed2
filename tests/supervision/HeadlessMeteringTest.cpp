// The program's core with no window at all: the real engine on a private PulseAudio sink, the
// start-up sequence, the level meter and the supervision tick.
#include "RealEngineApp.h"
#include "app/AppLifecycle.h"
#include "journal/Journal.h"
#include "recording/RecorderControl.h"
#include "supervision/SupervisionTick.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

namespace {
// A 440 Hz sine at half of full scale (-6 dBFS) on both channels, 16-bit stereo at 44.1 kHz.
QByteArray halfScaleSine(int seconds)
{
    const int frames = 44100 * seconds;
    QByteArray bytes(frames * 4, Qt::Uninitialized);
    for (int n = 0; n < frames; ++n) {
        const auto v = qint16(std::lround(16384 * std::sin(2 * M_PI * 440 * n / 44100.0)));
        qToLittleEndian<qint16>(v, bytes.data() + n * 4);
        qToLittleEndian<qint16>(v, bytes.data() + n * 4 + 2);
    }
    return bytes;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
}

// Catches metering that exists only with a window (levels never reaching the records) and a tick
// that does not run without one: the recorder must record and the levels must be the input's.
TEST(Headless, LevelsReachTheRecordsAndTheTickRecordsWithNoWindow)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
    QTemporaryDir dir;
    const QString signal = dir.path() + "/sine.raw";
    {
        QFile f(signal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(halfScaleSine(20));
    }
    QProcess feeder;
    feeder.start("pacat", {"--playback", "--raw", "--format=s16le", "--rate=44100", "--channels=2", signal});
    ASSERT_TRUE(feeder.waitForStarted(5000));

    SystemClock clock;
    RealEngineApp real(clock, dir.path());   // its shell creates no window
    KorvanelApp &app = real.app;
    ASSERT_EQ(app.lifecycle().start(), 0);
    ASSERT_TRUE(real.selectPulseDevice());
    app.userPrefs().VuGraphEnabled = true;
    firstRecorder(app).settings.OutputDir = dir.path() + "/rec/";
    QDir().mkpath(firstRecorder(app).settings.OutputDir);
    app.recorder().requestStart(firstRecorder(app));
    app.tick().start();
    // The sound server's first read may stall up to 2 s, which the analysis reads as a dead second,
    // and the analysis judges whole seconds only: the input's level is awaited (10 s at most), then
    // checked.
    const Recorder &k = firstRecorder(app);
    const RecorderLevels &levels = app.view().levels(k.number);
    runEventLoop(3000);
    for (int waited = 0; waited < 10000 && std::abs(k.run.Faults.DetectSilence.LevelLeft + 6.0) > 0.5; waited += 500)
        runEventLoop(500);
    app.tick().stop();

    EXPECT_TRUE(k.run.recording());
    EXPECT_NEAR(levels.meterLeft, 50, 3);
    EXPECT_NEAR(levels.meterRight, 50, 3);
    EXPECT_NEAR(k.run.Faults.DetectSilence.LevelLeft, -6.0, 0.5);
    EXPECT_TRUE(levels.chartShown);
    EXPECT_NEAR(levels.historyLeft
.back(), 50, 3);
    bool started = false;
    for (const JournalLine &line : app.journal().liveLines())
        started = started || line.text.endsWith("Enregistrement en cours.");
    EXPECT_TRUE(started);
    app.recorder().requestStop(firstRecorder(app));
    feeder.kill();
    feeder.waitForFinished(5000);
}
