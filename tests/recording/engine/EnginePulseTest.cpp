// The capture engine in real time on a private PulseAudio daemon (scripts/pulse-env): files of a
// killed writer, a sound server that disappears and comes back, the time of day of joined files.
// Skipped without PULSE_SERVER.
#include "EngineTestKit.h"
#include "KillHelperTags.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const QString PulseName = QStringLiteral("PulseAudio Sound Server");

class EnginePulseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
        EngineTestKit::setUp();
    }

    QString path(const QString &name) const { return EngineTestKit::tempDir() + QLatin1Char('/') + name; }

};

// Catches a format whose file is unreadable, misses more than 2 s, or lost the metadata written at
// its start, after kill -9 of the writer. AU and VOX keep no metadata.
TEST_F(EnginePulseTest, KilledWriterLeavesFilesDecodableToTwoSecondsBeforeTheKill)
{
    const char *extensions[afCount] = {"wav", "mp3", "wma", "ogg", "vox", "au", "aiff", "mp4", "flc"};
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/korvanel_engine_killhelper");
    std::vector<std::unique_ptr<QProcess>> writers;
    std::vector<QElapsedTimer> started(afCount);
    for (int f = 0; f < afCount; ++f) {
        auto p = std::make_unique<QProcess>();
        p->start(helper, {QString::number(f), path(QStringLiteral("killed.%1").arg(QLatin1String(extensions[f])))});
        writers.push_back(std::move(p));
    }
    // Each writer's time starts when it says it records, whichever says so first: waiting for them
    // in turn would start a writer that was ready early too late.
    std::vector<bool> ready(afCount, false);
    QElapsedTimer waiting;
    waiting.start();
    while (std::count(ready.begin(), ready.end(), true) < afCount && waiting.elapsed() < 20000) {
        for (int f = 0; f < afCount; ++f) {
            QProcess &writer = *writers[size_t(f)];
            if (!ready[size_t(f)] && (writer.bytesAvailable() > 0 || writer.waitForReadyRead(5))) {
                ready[size_t(f)] = true;
                started[size_t(f)].start();
            }
        }
    }
    for (int f = 0; f < afCount; ++f)
        ASSERT_TRUE(ready[size_t(f)]) << extensions[f] << ": " << writers[size_t(f)]->readAllStandardError().toStdString();
    QThread::msleep(5000);
    std::vector<double> recorded;   // seconds each writer had been recording when killed
    for (int f = 0; f < afCount; ++f) {
        writers[size_t(f)]->kill();
        recorded.push_back(double(started[size_t(f)].elapsed()) / 1000.0);
    }
    for (int f = 0; f < afCount; ++f) {
        writers[size_t(f)]->waitForFinished(5000);
        const double elapsed = recorded[size_t(f)];
        const QString file = path(QStringLiteral("killed.%1").arg(QLatin1String(extensions[f])));
        const Decoded d = f == afVOX ? EngineTestKit::decodeVox(file, 8000) : EngineTestKit::decode(file);
        EXPECT_GE(d.seconds(), elapsed - 2.0) << extensions[f];
        EXPECT_LE(d.seconds(), elapsed + 0.5) << extensions[f];
        if (f != afAU && f != afVOX) {
            EXPECT_EQ(EngineTestKit::probeTags(file).value(QStringLiteral("title")),
                      QStringLiteral("Studio Évry 13/12/2026 08h-09h"))
                << extensions[f];
        }
    }
    const BroadcastChunk bext = EngineTestKit::broadcastChunk(path(QStringLiteral("killed.wav")));
    EXPECT_EQ(bext.description, QByteArray("Studio Evry 13/12/2026 08h-09h"));
    EXPECT_EQ(bext.timeReference, quint64(28800.5 * 44100));
}

// Catches a file that continues the previous one dated from its start instead of its first
// sample, which follows the previous stop: the time between the stop and the start would shift
// its time of day, and two contiguous files would not meet on the clock.
TEST_F(EnginePulseTest, AJoinedFileIsDatedFromItsFirstSample)
{
    AlsaAudioCtl engine;
    engine.SetDeviceIndex(EngineTestKit::deviceIndex(engine, PulseName));
    engine.SetStreamEnabled(true);
    QThread::msleep(3000);   // the first read of a fresh server can stall up to 2 s
    const QString first = path(QStringLiteral("dated1.wav"));
    const QString second = path(QStringLiteral("dated2.wav"));
    engine.SetOutputFileName(first);
    engine.SetRecordTags({QStringLiteral("Studio"), QStringLiteral("08h-09h"), QDateTime::currentDateTime()});
    engine.StartRecord(2, 44100);
    QThread::msleep(2000);
    engine.StopRecord();
    QThread::msleep(1500);   // these samples begin the next file
    engine.SetOutputFileName(second);
    engine.SetNextStartJoinsPrevious(true);
    engine.SetRecordTags({QStringLiteral("Studio"), QStringLiteral("09h-10h"), QDateTime::currentDateTime()});
    engine.StartRecord(2, 44100);
    QThread::msleep(1000);
    engine.StopRecord();

    const double firstFrames = EngineTestKit::decode(first).seconds() * 44100;
    double apart = double(EngineTestKit::broadcastChunk(second).timeReference)
                   - double(EngineTestKit::broadcastChunk(first).timeReference);
    if (apart < 0)
        apart += 86400.0 * 44100;   // the files met at midnight
    EXPECT_NEAR(apart, firstFrames, 0.15 * 44100);
}

// Catches a lost sound server that goes unreported, a file left unreadable by it, an engine that
// does not take the device back when the server returns, and a file left shorter than the time it
// was recording (the outage not filled with silence).
TEST_F(EnginePulseTest, LostServerIsReportedFileStaysReadableAndDeviceComesBack)
{
    const QString script = qEnvironmentVariable("KORVANEL_SOURCE_DIR") + QStringLiteral("/scripts/pulse-env");
    if (qEnvironmentVariableIsEmpty("KORVANEL_SOURCE_DIR"))
        GTEST_SKIP() << "KORVANEL_SOURCE_DIR is unset (run through ctest)";
    const QString own = path(QStringLiteral("pulse-own"));
    ASSERT_EQ(QProcess::execute(script, {QStringLiteral("start"), own}), 0);
    const QByteArray shared = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(own) + "/runtime/native");

    AlsaAudioCtl engine;
    engine.SetDeviceIndex(EngineTestKit::deviceIndex(engine, PulseName));
    const QString file = path(QStringLiteral("lost.wav"));
    engine.SetOutputFileName(file);
    engine.StartRecord(2, 44100);
    QElapsedTimer wall;
    wall.start();
    // The first read of a fresh server can stall a few seconds (longer under the sanitizers): the
    // server goes away once the file holds a second of audio.
    while (EngineTestKit::decode(file).seconds() < 1.0 && wall.elapsed() < 15000)
        QThread::msleep(200);
    QProcess::execute(script, {QStringLiteral("stop"), own});
    auto events = EngineTestKit::waitEvent(engine, AudioEngineEvent::DeviceLost, 10000);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, AudioEngineEvent::DeviceLost);
    EXPECT_TRUE(events.last().text.contains(PulseName));
    const double atLoss = EngineTestKit::decode(file).seconds();
    EXPECT_GE(atLoss, 1.0);   // readable while the device is away

    ASSERT_EQ(QProcess::execute(script, {QStringLiteral("start"), own}), 0);
    events = EngineTestKit::waitEvent(engine, AudioEngineEvent::DeviceBack, 15000);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, AudioEngineEvent::DeviceBack);
    EXPECT_TRUE(events.last().text.contains(QStringLiteral(" s de silence ajoutées)"))) << events.last().text.toStdString();
    QThread::msleep(3000);
    engine.StopRecord();
    const double recorded = double(wall.elapsed()) / 1000.0;
    QProcess::execute(script, {QStringLiteral("stop"), own});
    qputenv("PULSE_SERVER", shared);
    const double seconds = EngineTestKit::decode(file).seconds();
    EXPECT_GE(seconds, atLoss + 0.5);   // recording went on in the same file
    EXPECT_NEAR(seconds, recorded, 0.6) << events.last().text.toStdString() << " at loss " << atLoss;
}

} // namespace
