// The capture engine on the sound server's own sources, through libpulse, on a private PulseAudio
// daemon of the test's own (scripts/pulse-env): the sources listed by description before the ALSA
// devices, monitors after inputs; a tone recorded from a source; a source removed while recording
// (its module unloaded) and back, and the server itself gone and back, each reported, filled with
// silence and taken back; the stream's block size changed on the run without a lost or doubled
// frame. Skipped without PULSE_SERVER or KORVANEL_SOURCE_DIR.
#include "EngineTestKit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const QString ToneSource = QStringLiteral("Monitor of KorvanelTone");

class PulseSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || qEnvironmentVariableIsEmpty("KORVANEL_SOURCE_DIR"))
            GTEST_SKIP() << "PULSE_SERVER or KORVANEL_SOURCE_DIR is unset (run through ctest with a daemon)";
        EngineTestKit::setUp();
        m_script = qEnvironmentVariable("KORVANEL_SOURCE_DIR") + QStringLiteral("/scripts/pulse-env");
        m_own = EngineTestKit::tempDir() + QStringLiteral("/pulse-own");
        ASSERT_EQ(QProcess::execute(m_script, {QStringLiteral("start"), m_own}), 0);
        m_shared = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_own) + "/runtime/native");
        loadToneSink();
        m_raw = EngineTestKit::tempDir() + QStringLiteral("/tone.raw");
        writeRaw(EngineTestKit::sine(size_t(44100) * 60, -12, -12));
    }
    void writeRaw(const std::vector<int16_t> &samples)
    {
        QFile raw(m_raw);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write(reinterpret_cast<const char *>(samples.data()), qint64(samples.size() * sizeof(int16_t)));
    }
    void TearDown() override
    {
        stopFeeder();
        if (!m_own.isEmpty()) {
            QProcess::execute(m_script, {QStringLiteral("stop"), m_own});
            qputenv("PULSE_SERVER", m_shared);
        }
    }

    static int pactl(const QStringList &arguments) { return QProcess::execute(QStringLiteral("pactl"), arguments); }
    void loadToneSink()
    {
        QProcess load;
        load.start(QStringLiteral("pactl"), {"load-module", "module-null-sink", "sink_name=korvanel_tone", "rate=44100",
                                             "format=s16le", "channels=2", "sink_properties=device.description=KorvanelTone"});
        load.waitForFinished();
        m_module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    }
    void startFeeder()
    {
        m_feeder = std::make_unique<QProcess>();
        // Half a second ahead, so a feeder starved for a moment on a loaded machine leaves no hole.
        m_feeder->start(QStringLiteral("pacat"), {"--playback", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                                                  "--latency-msec=500", "--device=korvanel_tone", m_raw});
        ASSERT_TRUE(m_feeder->waitForStarted());
    }
    void stopFeeder()
    {
        if (m_feeder) {
            m_feeder->kill();
            m_feeder->waitForFinished();
            m_feeder.reset();
        }
    }
    QString path(const QString &name) const { return EngineTestKit::tempDir() + QLatin1Char('/') + name; }
    static void startOnToneSource(AlsaAudioCtl &engine, const QString &file)
    {
        engine.SetDeviceIndex(EngineTestKit::deviceIndex(engine, ToneSource));
        engine.SetOutputFileName(file);
        engine.StartRecord(2, 44100);
    }
    static void waitForASecond(const QString &file, const QElapsedTimer &wall)
    {
        while (EngineTestKit::decode(file).seconds() < 1.0 && wall.elapsed() < 15000)
            QThread::msleep(200);
    }

    static double peakOf(const Decoded &d, size_t fromFrame, size_t frames)
    {
        int peak = 0;
        for (size_t i = fromFrame * 2; i < std::min(d.samples.size(), (fromFrame + frames) * 2); ++i)
            peak = std::max(peak, std::abs(int(d.samples[i])));
        return peak;
    }

    QString m_script, m_own, m_raw, m_module;
    QByteArray m_shared;
    std::unique_ptr<QProcess> m_feeder;
};

// Catches server sources missing from the list, shown by their server name, monitors mixed with
// inputs, listed after the ALSA devices, or two with one description shown alike (each takes its
// server name then, the first one too).
TEST_F(PulseSourceTest, SourcesComeFirstByDescriptionMonitorsAfterInputs)
{
    ASSERT_EQ(pactl({"load-module", "module-null-source", "source_name=korvanel_line"}), 0);   // "Null Input"
    for (const char *twin : {"source_name=korvanel_twin_a", "source_name=korvanel_twin_b"})
        ASSERT_EQ(pactl({"load-module", "module-null-source", twin, "description=KorvanelTwin"}), 0);
    AlsaAudioCtl engine;
    QStringList names;
    for (int i = 0; i < engine.GetDeviceCount(); ++i)
        names << engine.GetDeviceName(i);
    const qsizetype line = names.indexOf("Null Input"), tone = names.indexOf(ToneSource),
                    alsa = names.indexOf("PulseAudio Sound Server");
    ASSERT_GE(line, 0) << names.join(", ").toStdString();
    ASSERT_GE(tone, 0) << names.join(", ").toStdString();
    ASSERT_GE(alsa, 0) << names.join(", ").toStdString();
    EXPECT_LT(line, tone);
    EXPECT_LT(tone, alsa);
    EXPECT_FALSE(names.join(",").contains("korvanel_line"));
    EXPECT_TRUE(names.contains("KorvanelTwin (korvanel_twin_a)")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("KorvanelTwin (korvanel_twin_b)")) << names.join(", ").toStdString();
    EXPECT_EQ(engine.GetDeviceKey(int(line)), "pulse-source:korvanel_line");
}

// Catches a source that records silence, or less or more than the time it recorded.
TEST_F(PulseSourceTest, RecordsTheSourcesSignal)
{
    startFeeder();
    AlsaAudioCtl engine;
    const QString file = path(QStringLiteral("tone.wav"));
    startOnToneSource(engine, file);
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(3000);
    const double recorded = double(wall.elapsed()) / 1000.0;   // a stop ends the file where it is asked
    engine.StopRecord();
    const Decoded d = EngineTestKit::decode(file);
    ASSERT_GT(d.seconds(), 2.0);
    EXPECT_NEAR(d.seconds(), recorded, 0.6);
    EXPECT_GT(peakOf(d, size_t(d.rate), size_t(d.rate)), 32767 * 0.2);   // -12 dBFS is about 0.25
}

// Catches a removed source that goes unreported or is replaced by another one silently (the server
// would move the stream), a file not filled with silence for the time the source was away, and a
// source not taken back when it returns under a new index.
TEST_F(PulseSourceTest, RemovedSourceIsLostThenTakenBackWhenItReturns)
{
    startFeeder();
    AlsaAudioCtl engine;
    const QString file = path(QStringLiteral("removed.wav"));
    startOnToneSource(engine, file);
    QElapsedTimer wall;
    wall.start();
    // The first read of a fresh server can stall: the test goes on once the file holds a second.
    waitForASecond(file, wall);
    stopFeeder();
    ASSERT_EQ(pactl({"unload-module", m_module}), 0);
    auto events = EngineTestKit::waitEvent(engine, AudioEngineEvent::DeviceLost, 10000);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, AudioEngineEvent::DeviceLost);

    loadToneSink();
    startFeeder();
    events = EngineTestKit::waitEvent(engine, AudioEngineEvent::DeviceBack, 15000);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, AudioEngineEvent::DeviceBack);
    QThread::msleep(2000);
    const double recorded = double(wall.elapsed()) / 1000.0;
    engine.StopRecord();
    const Decoded d = EngineTestKit::decode(file);
    EXPECT_NEAR(d.seconds(), recorded, 0.6) << events.last().text.toStdString();
    EXPECT_GT(peakOf(d, d.samples.size() / 2 - size_t(d.rate), size_t(d.rate) / 2), 32767 * 0.2);   // the tone again
}

// Catches a server that goes away unreported, and one that returns without its source taken back.
// The meter is on, as with the window shown: with blocks of a second, what the server held when it
// went away is not known, and the file's length is only right within about a second.
TEST_F(PulseSourceTest, ServerGoneAndBackIsLostThenTakenBack)
{
    AlsaAudioCtl engine;
    engine.SetDeviceIndex(EngineTestKit::deviceIndex(engine, ToneSource));
    engine.SetStreamEnabled(true);
    const QString file = path(QStringLiteral("server.wav"));
    startOnToneSource(engine, file);
    QElapsedTimer wall;
    wall.start();
    // The first read of a fresh server can stall: the test goes on once the file holds a second.
    waitForASecond(file, wall);
    QProcess::execute(m_script, {QStringLiteral("stop"), m_own});
    auto events = EngineTestKit::waitEvent(engine, AudioEngineEvent::DeviceLost, 10000);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, AudioEngineEvent::DeviceLost);

    ASSERT_EQ(QProcess::execute(m_script, {QStringLiteral("start"), m_own}), 0);
    loadToneSink();
    events = EngineTestKit::waitEvent(engine, AudioEngineEvent::DeviceBack, 15000);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, AudioEngineEvent::DeviceBack);
    QThread::msleep(1000);
    engine.StopRecord();
    EXPECT_NEAR(EngineTestKit::decode(file).seconds(), double(wall.elapsed()) / 1000.0, 0.6);
}

// A ramp played through the sink comes back bit for bit from its monitor. Catches a frame lost or
// repeated when the block size changes on the running stream (long blocks while nothing shows the
// levels, short ones while the meter is on screen).
TEST_F(PulseSourceTest, BlockSizeChangesLoseAndRepeatNoFrame)
{
    writeRaw(EngineTestKit::ramp(size_t(44100) * 60));
    startFeeder();
    AlsaAudioCtl engine;
    const QString file = path(QStringLiteral("join.wav"));
    startOnToneSource(engine, file);
    QElapsedTimer wall;
    wall.start();
    waitForASecond(file, wall);
    for (int change = 0; change < 8; ++change) {
        engine.SetStreamEnabled(change % 2 == 0);
        QThread::msleep(700 + 130 * change);
    }
    engine.StopRecord();
    const Decoded d = EngineTestKit::decode(file);
    const size_t frames = d.samples.size() / 2;
    const auto value = [&](size_t frame) {
        return (uint32_t(uint16_t(d.samples[2 * frame + 1])) << 16) | uint16_t(d.samples[2 * frame]);
    };
    size_t first = 0;
    while (first < frames && value(first) == 0)
        ++first;
    ASSERT_GT(frames - first, size_t(44100) * 6) << "the ramp was not recorded";
    for (size_t i = first; i + 1 < frames; ++i)
        ASSERT_EQ(value(i + 1), value(i) + 1) << "at " << double(i) / 44100 << " s";
}

} // namespace
