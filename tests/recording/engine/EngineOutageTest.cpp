// The capture engine on a scripted input that fails as real sound servers do (broken pipe that
// recovery "fixes", recovery that fails, "try again" or zero frames forever, a vanished device, a
// silent stall) and comes back: lost and back are told once each, the input is retried at a calm
// pace without burning CPU or memory, and the file keeps its wall-clock length.
#include "EngineTestKit.h"
#include "ScriptedPcm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int Rate = 44100;

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Longest run of silent frames, in seconds.
double longestSilence(const Decoded &d)
{
    size_t run = 0, longest = 0;
    for (size_t i = 0; i + 1 < d.samples.size(); i += 2) {
        run = d.samples[i] == 0 && d.samples[i + 1] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest) / Rate;
}

struct OutageCase {
    FailurePattern pattern;
    int breakMs;
    bool lost;   // long enough to count as a lost input (else an overrun)
};

class EngineOutageTest : public ::testing::TestWithParam<OutageCase> {
protected:
    void SetUp() override { EngineTestKit::setUp(); }

    // Events until one of `kind` arrives (or `timeoutMs` passes).
    static void collectUntil(AudioCtl &engine, QList<AudioEngineEvent> &events, AudioEngineEvent::Kind kind, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            const QList<AudioEngineEvent> now = engine.TakeEvents();
            events += now;
            for (const AudioEngineEvent &e : now) {
                if (e.kind == kind)
                    return;
            }
            QThread::msleep(50);
        }
    }
};

// Catches an engine that restarts a broken input in a busy loop (a core at 100 %, reopen storms),
// counts a whole buffer per failed call as lost audio, never notices an input that fails without
// recovery failing, reports the loss or the return more than once, or leaves the file shorter than
// the time it was recording (the gap not filled with silence).
TEST_P(EngineOutageTest, InputFailsAndComesBack)
{
    const OutageCase c = GetParam();
    ScriptedInput input(c.pattern);
    EngineConfig config;
    config.makePcm = input.factory();
    AlsaAudioCtl engine(config);
    engine.SetDeviceIndex(EngineTestKit::deviceIndex(engine, EngineTestKit::inputName()));
    const QString file = EngineTestKit::tempDir() + QStringLiteral("/outage-%1.wav").arg(QLatin1String(c.pattern.name));
    engine.SetOutputFileName(file);
    QElapsedTimer wall;
    engine.StartRecord(2, 44100);
    wall.start();
    QThread::msleep(1000);

    const double cpuBefore = engine.captureCpuSeconds();
    const double memoryBefore = residentMb();
    const int opensBefore = input.opens();
    QElapsedTimer outage;
    input.breakIt();
    outage.start();
    QList<AudioEngineEvent> events;
    QThread::msleep(unsigned(c.breakMs));
    input.mend();
    if (c.lost)
        collectUntil(engine, events, AudioEngineEvent::DeviceBack, 10000);
    const double outageSeconds = double(outage.elapsed()) / 1000.0;
    const int opens = input.opens() - opensBefore;
    const double cpu = engine.captureCpuSeconds() - cpuBefore;
    const double memoryGrowth = residentMb() - memoryBefore;
    QThread::msleep(1000);
    engine.StopRecord();
    const double recorded = double(wall.elapsed()) / 1000.0;
    events += engine.TakeEvents();

    int lost = 0, back = 0, overruns = 0;
    QString backText;
    int overrunFrames = 0;
    for (const AudioEngineEvent &e : events) {
        lost += e.kind == AudioEngineEvent::DeviceLost;
        back += e.kind == AudioEngineEvent::DeviceBack;
        overruns += e.kind == AudioEngineEvent::Overrun;
        EXPECT_NE(e.kind, AudioEngineEvent::WriteError) << e.text.toStdString();
        if (e.kind == AudioEngineEvent::DeviceBack)
            backText = e.text;
        if (e.kind == AudioEngineEvent::Overrun)
            overrunFrames += e.count;
    }
    const Decoded d = EngineTestKit::decode(file);
    EXPECT_NEAR(d.seconds(), recorded, 0.3);   // the file keeps its wall-clock length
    EXPECT_LT(cpu, 0.5) << "capture thread CPU during " << outageSeconds << " s of outage";
    EXPECT_LT(memoryGrowth, 32.0);
    if (c.lost) {
        EXPECT_EQ(lost, 1);
        EXPECT_EQ(back, 1);
        EXPECT_EQ(overruns, 0);
        EXPECT_LE(opens, int(outageSeconds * 1.5) + 1) << "reopen attempts in " << outageSeconds << " s";
        const double silence = longestSilence(d);
        EXPECT_GE(silence, c.breakMs / 1000.0 - 0.1);
        EXPECT_EQ(backText.toStdString(), QStringLiteral("Interface audio \"%1\" retrouvée (%2 s de silence ajoutées)")
                                              .arg(EngineTestKit::inputName())
                                              .arg(qRound(silence))
                                              .toStdString());
    } else {
        EXPECT_EQ(lost + back, 0);
        EXPECT_EQ(opens, 0);
        EXPECT_EQ(overruns, 1);
        EXPECT_NEAR(double(overrunFrames) / Rate, c.breakMs / 1000.0, 0.1);   // what was missed, not buffers per call
    }
}

// While broken: what wait, read, recover (and start) and open answer.
INSTANTIATE_TEST_SUITE_P(
    Patterns, EngineOutageTest,
    ::testing::Values(OutageCase{{"BrokenPipeRecoverySucceeds", -EPIPE, -EPIPE, 0, 0, true}, 3000, true},
                      OutageCase{{"RecoveryFails", 1, -EPIPE, -EPIPE, -ECONNREFUSED, true}, 3000, true},
                      OutageCase{{"TryAgainForever", 1, -EAGAIN, 0, 0, true}, 3000, true},
                      OutageCase{{"Vanished", -ENODEV, -ENODEV, -ENODEV, -ENOENT, true}, 3000, true},
                      OutageCase{{"ZeroFrames", 1, 0, 0, 0, true}, 3000, true},
                      OutageCase{{"Stalled", 0, 0, 0, 0, true}, 3000, true},
                      OutageCase{{"BriefBrokenPipe", -EPIPE, -EPIPE, 0, 0, false}, 300, false}),
    [](const auto &info) { return std::string(info.param.pattern.name); });

// A stream whose input stalls from its start: it gives its first block after `firstBlockMs`, or never.
struct LateStartCase {
    const char *name;
    int firstBlockMs;   // 0: never
    bool lost;
};
class EngineLateStartTest : public ::testing::TestWithParam<LateStartCase> {
protected:
    void SetUp() override { EngineTestKit::setUp(); }
};

// Catches a stream taken for lost before its first block while a sound server is slow to start it
// (a lost line, then "retrouvée" seconds later, after an ordinary start), and an input that never
// gives a frame left unreported.
TEST_P(EngineLateStartTest, AStreamIsNotLostBeforeItsFirstBlock)
{
    const LateStartCase c = GetParam();
    ScriptedInput input({"Stalled", 0, 0, 0, 0, false});
    EngineConfig config;
    config.makePcm = input.factory();
    AlsaAudioCtl engine(config);
    engine.SetDeviceIndex(EngineTestKit::deviceIndex(engine, EngineTestKit::inputName()));
    input.breakIt();
    const int opensBefore = input.opens();
    engine.SetStreamEnabled(true);
    QList<AudioEngineEvent> events;
    if (c.firstBlockMs > 0) {
        QThread::msleep(unsigned(c.firstBlockMs));
        input.mend();
        QThread::msleep(1500);
        events += engine.TakeEvents();
    } else {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000 && events.isEmpty()) {
            events += engine.TakeEvents();
            QThread::msleep(50);
        }
    }
    engine.SetStreamEnabled(false);
    QStringList lost;
    for (const AudioEngineEvent &e : events) {
        EXPECT_NE(e.kind, AudioEngineEvent::DeviceBack) << e.text.toStdString();
        if (e.kind == AudioEngineEvent::DeviceLost)
            lost << e.text;
    }
    EXPECT_EQ(lost.size(), c.lost ? 1 : 0) << lost.join(QStringLiteral(" / ")).toStdString();
    if (!c.lost) {
        EXPECT_EQ(input.opens() - opensBefore, 1);   // never closed and reopened
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, EngineLateStartTest,
                         ::testing::Values(LateStartCase{"FirstBlockAfterThreeSeconds", 3000, false},
                                           LateStartCase{"NeverAnyBlock", 0, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
