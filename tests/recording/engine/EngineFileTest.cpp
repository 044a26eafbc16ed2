// The capture engine fed by known samples through ALSA's file plugin or a gated test input: devices,
// formats, joins between files, overlaps, peaks, overruns, refused starts and files that cannot be
// written or finished.
#include "EngineTestKit.h"
#include "GatedPcm.h"
#include "ScriptedPcm.h"
#include "recording/engine/Encoder.h"
#include "recording/engine/EngineFactory.h"
#include "recording/engine/RecordWriter.h"

#include "common/Decibels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <alsa/asoundlib.h>

namespace {

constexpr size_t Rate = 44100;

class EngineFileTest : public ::testing::Test {
protected:
    void SetUp() override { EngineTestKit::setUp(); }

    std::unique_ptr<AlsaAudioCtl> makeEngine(EngineConfig config)
    {
        auto engine = std::make_unique<AlsaAudioCtl>(config);
        const int index = EngineTestKit::deviceIndex(*engine, EngineTestKit::inputName());
        EXPECT_GE(index, 0);
        engine->SetDeviceIndex(index);
        return engine;
    }

    QString path(const QString &name) const { return EngineTestKit::tempDir() + QLatin1Char('/') + name; }

    // An engine reading `input` unpaced, with a 1 s ring: the capture waits for the writer, so
    // nothing is dropped and a split lands mid-input.
    std::unique_ptr<AlsaAudioCtl> makeUnpacedEngine(const std::vector<int16_t> &input, int format)
    {
        EngineTestKit::setInput(input);
        EngineConfig config;
        config.sourceFrames = input.size() / 2;
        config.ringFrames = Rate;
        config.waitForWriter = true;
        auto engine = makeEngine(config);
        engine->SetFILEFORMAT(format);
        return engine;
    }

    // An engine reading `input` as fast as it can, but only as far as the test has opened it.
    std::unique_ptr<AlsaAudioCtl> makeGatedEngine(GatedInput &input, int format)
    {
        EngineConfig config;
        config.ringFrames = Rate;
        config.waitForWriter = true;
        config.sourceFrames = input.frames();   // the end of the input is not a lost input
        config.makePcm = input.factory();
        auto engine = makeEngine(config);
        engine->SetFILEFORMAT(format);
        return engine;
    }

    // Lets the gated input deliver up to `frames` and waits until the engine has captured them.
    static bool captureUpTo(AlsaAudioCtl &engine, GatedInput &input, uint64_t frames)
    {
        input.openUpTo(frames);
        return EngineTestKit::waitCaptured(engine, frames);
    }

    // Records everything the input delivers (`frames`) into one file.
    void recordAll(AlsaAudioCtl &engine, const QString &file, quint64 frames)
    {
        engine.SetOutputFileName(file);
        engine.StartRecord(2, 44100);
        ASSERT_TRUE(EngineTestKit::waitCaptured(engine, frames));
        engine.StopRecord();
    }
};

// Catches converter/mixing plugins offered as inputs, lost descriptions, colliding names and a
// broken device accepted as usable.
TEST_F(EngineFileTest, ListsOperatorInputsWithUniqueNamesAndRefusesBrokenOnes)
{
    AlsaAudioCtl engine;
    QStringList names;
    for (int i = 0; i < engine.GetDeviceCount(); ++i)
        names << engine.GetDeviceName(i);
    EXPECT_TRUE(names.contains(EngineTestKit::inputName())) << names.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Entrée jumelle (korvanel_twin_a)")));
    EXPECT_TRUE(names.contains(QStringLiteral("Entrée jumelle (korvanel_twin_b)")));
    for (const QString &plugin : {QStringLiteral("Discard all samples"), QStringLiteral("Rate Converter"),
                                  QStringLiteral("Plugin for channel upmix")})
        EXPECT_FALSE(names.join(QLatin1Char('|')).contains(plugin)) << plugin.toStdString();

    const int broken = EngineTestKit::deviceIndex(engine, QStringLiteral("Entrée en panne"));
    ASSERT_GE(broken, 0);
    EXPECT_THROW(engine.SetDeviceIndex(broken), AudioCtlError);
    EXPECT_EQ(engine.GetDeviceIndex(), -1);
    EXPECT_THROW(engine.SetDeviceIndex(engine.GetDeviceCount()), AudioCtlError);

    engine.SetDeviceIndex(EngineTestKit::deviceIndex(engine, EngineTestKit::inputName()));
    ASSERT_EQ(engine.GetDeviceLineCount(), 1);   // no mixer: one line with a software gain
    EXPECT_EQ(engine.GetDeviceLineVolume(), 100);
    EXPECT_THROW(engine.SetDeviceLineIndex(1), AudioCtlError);
}

// Catches parameter-set names the disk estimate cannot read and wrong defaults.
static void programsAlsaErrorHandler(const char *, int, const char *, int, const char *, ...) {}

// Catches the engine deciding for the whole process how ALSA reports its errors: the handler the
// program installed must still be in place once an engine exists.
TEST_F(EngineFileTest, MakingAnEngineLeavesAlsasErrorHandlerAlone)
{
    snd_lib_error_set_handler(programsAlsaErrorHandler);
    const auto engine = makeEngine({});
    EXPECT_EQ(snd_lib_error, &programsAlsaErrorHandler);
    silenceAlsaErrorOutput();
}

TEST_F(EngineFileTest, ParameterSetsNamesAndDefaults)
{
    AlsaAudioCtl engine;
    engine.SetFILEFORMAT(afWAV);
    EXPECT_EQ(engine.GetWaveFormatName(), QStringLiteral("44100 Hz, 16 bits, Stéréo"));
    for (int i = 0; i < engine.GetWaveFormatCount(); ++i) {
        engine.SetWaveFormatIdx(i);
        EXPECT_TRUE(engine.GetWaveFormatName().contains(QRegularExpression(QStringLiteral("^\\d+ Hz"))));
    }
    engine.SetFILEFORMAT(afMP3);
    ASSERT_EQ(engine.GetWaveFormatCount(), 18);
    EXPECT_TRUE(engine.GetWaveFormatName().startsWith(QStringLiteral("128 Kbps")));
    QList<int> rates;
    for (int i = 0; i < 18; ++i) {
        engine.SetWaveFormatIdx(i);
        rates << engine.GetWaveFormatName().section(QLatin1Char(' '), 0, 0).toInt();
    }
    std::sort(rates.begin(), rates.end());
    EXPECT_EQ(rates, (QList<int>{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256, 320}));
    engine.SetFILEFORMAT(afWMA);
    EXPECT_TRUE(engine.GetWaveFormatName().contains(QStringLiteral("128 Kbps")));
    engine.SetFILEFORMAT(afVOX);
    ASSERT_EQ(engine.GetWaveFormatCount(), 2);
    EXPECT_THROW(engine.SetWaveFormatIdx(2), AudioCtlError);
    EXPECT_THROW(engine.SetFILEFORMAT(afCount), AudioCtlError);
}

struct FormatCase {
    int format;
    const char *extension;
    bool lossless;
    double tolerance;   // seconds of encoder delay/padding allowed (MP3 frames last 72 ms at 8 kHz)
};

class EngineFormatTest : public EngineFileTest, public ::testing::WithParamInterface<FormatCase> {};

// Catches a format whose file does not decode, or decodes at the wrong rate, channel count,
// length or (lossless formats) content; every parameter set of the format is recorded.
TEST_P(EngineFormatTest, EverySetDecodesWithItsRateChannelsAndLength)
{
    const FormatCase c = GetParam();
    const size_t frames = Rate * 3 / 2;
    const auto input = EngineTestKit::sine(frames, -6, -12);
    EngineTestKit::setInput(input);
    const auto &sets = FormatCatalog::sets(c.format);
    for (size_t s = 0; s < sets.size(); ++s) {
        SCOPED_TRACE(sets[s].name.toStdString());
        EngineConfig config;
        config.sourceFrames = frames;
        auto engine = makeEngine(config);
        engine->SetFILEFORMAT(c.format);
        engine->SetWaveFormatIdx(int(s));
        const QString file = path(QStringLiteral("format%1-%2.%3").arg(c.format).arg(s).arg(QLatin1String(c.extension)));
        recordAll(*engine, file, frames);
        const Decoded d = c.format == afVOX ? EngineTestKit::decodeVox(file, sets[s].rate) : EngineTestKit::decode(file);
        EXPECT_EQ(d.channels, sets[s].channels);
        if (c.format != afMP3) {   // LAME picks its own output rate for the low bit rates
            EXPECT_EQ(d.rate, sets[s].rate);
        }
        EXPECT_NEAR(d.seconds(), 1.5, c.tolerance);
        if (c.lossless && s == 0) {
            EXPECT_TRUE(d.samples == input);
        }
    }
}

// Catches a file that a stop leaves unreadable when no audio reached it yet (the operator stops at
// once, or the input has not started): it must still open as an empty recording of its format.
TEST_P(EngineFormatTest, AFileStoppedBeforeItsFirstSampleStillDecodes)
{
    const FormatCase c = GetParam();
    if (c.format == afVOX)
        GTEST_SKIP() << "a headerless VOX file of no sample is an empty file";
    ScriptedInput silentInput({"silent", 0, 0, 0, 0, false});
    silentInput.breakIt();
    EngineConfig config;
    config.makePcm = silentInput.factory();
    auto engine = makeEngine(config);
    engine->SetFILEFORMAT(c.format);
    const QString file = path(QStringLiteral("empty.%1").arg(QLatin1String(c.extension)));
    engine->SetOutputFileName(file);
    engine->SetRecordTags({QStringLiteral("Studio"), QStringLiteral("08h-09h"), QDateTime::currentDateTime()});
    engine->StartRecord(2, 44100);
    engine->StopRecord();
    const Decoded d = EngineTestKit::decode(file);
    EXPECT_EQ(d.channels, FormatCatalog::sets(c.format).front().channels);
    EXPECT_LT(d.seconds(), 0.2);
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineFormatTest,
                         ::testing::Values(FormatCase{afWAV, "wav", true, 0.001}, FormatCase{afMP3, "mp3", false, 0.2},
                                           FormatCase{afWMA, "wma", false, 0.1}, FormatCase{afOGG, "ogg", false, 0.03},
                                           FormatCase{afVOX, "vox", false, 0.01}, FormatCase{afAU, "au", true, 0.001},
                                           FormatCase{afAIFF, "aiff", true, 0.001}, FormatCase{afMP4, "mp4", false, 0.06},
                                           FormatCase{afFLAC, "flc", true, 0.001}),
                         [](const auto &info) { return std::string(info.param.extension); });

class EngineJoinTest : public EngineFileTest, public ::testing::WithParamInterface<FormatCase> {};

// Catches samples lost or doubled where StopRecord and StartRecord split two files.
TEST_P(EngineJoinTest, SplitFilesJoinWithoutGapOrOverlap)
{
    const FormatCase c = GetParam();
    const size_t frames = Rate * 40;
    const auto input = EngineTestKit::ramp(frames);
    auto engine = makeUnpacedEngine(input, c.format);
    const QString first = path(QStringLiteral("join1.%1").arg(QLatin1String(c.extension)));
    const QString second = path(QStringLiteral("join2.%1").arg(QLatin1String(c.extension)));
    engine->SetOutputFileName(first);
    engine->StartRecord(2, 44100);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, Rate * 2));
    engine->StopRecord();
    QThread::msleep(20);   // samples keep coming between the two files
    engine->SetOutputFileName(second);
    engine->SetNextStartJoinsPrevious(true);
    engine->StartRecord(2, 44100);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, frames));
    engine->StopRecord();

    const Decoded a = EngineTestKit::decode(first);
    const Decoded b = EngineTestKit::decode(second);
    ASSERT_GT(a.samples.size(), 0u);
    ASSERT_GT(b.samples.size(), 0u);
    std::vector<int16_t> joined = a.samples;
    joined.insert(joined.end(), b.samples.begin(), b.samples.end());
    EXPECT_EQ(joined.size(), input.size());
    EXPECT_TRUE(joined == input);
    EXPECT_TRUE(engine->TakeEvents().isEmpty());
}

// Catches a start joined to the previous file when nobody asked for it: the first file after a
// test recording or a quick reactivation began up to 5 s before its own start. Without the join,
// the second file begins at its own moment (the samples in between belong to no file).
TEST_F(EngineFileTest, AStartNotAskedToJoinBeginsAtItsOwnMoment)
{
    const size_t frames = Rate * 40;
    const auto input = EngineTestKit::ramp(frames);
    auto engine = makeUnpacedEngine(input, afWAV);
    const QString first = path(QStringLiteral("own1.wav"));
    const QString second = path(QStringLiteral("own2.wav"));
    engine->SetOutputFileName(first);
    engine->SetNextStartJoinsPrevious(true);   // asked for a join, but there is no previous file
    engine->StartRecord(2, 44100);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, Rate * 2));
    engine->StopRecord();
    const quint64 stoppedAt = engine->capturedFrames();
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, stoppedAt + Rate));   // a second goes by
    engine->SetOutputFileName(second);
    engine->StartRecord(2, 44100);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, frames));
    engine->StopRecord();

    const Decoded a = EngineTestKit::decode(first);
    const Decoded b = EngineTestKit::decode(second);
    ASSERT_GT(a.samples.size(), 0u);
    ASSERT_GT(b.samples.size(), 0u);
    EXPECT_LE(a.samples.size() + b.samples.size() + 2 * Rate, input.size());
    EXPECT_TRUE(std::equal(b.samples.begin(), b.samples.end(), input.end() - qsizetype(b.samples.size())));
}

// Waits (up to 10 s) for the tail of an overlapping split to end.
bool waitTailClosed(AlsaAudioCtl &engine)
{
    for (int i = 0; i < 1000 && engine.IsTailOpen(); ++i)
        QThread::msleep(10);
    return !engine.IsTailOpen();
}

// Catches an overlapping split whose files do not share exactly the overlap on both sides of the
// split: the stopped file must go on 5 s after the stop and the joining file begin 5 s before it,
// so the last 10 s of the one are the first 10 s of the other, sample for sample, with nothing
// lost or doubled elsewhere.
TEST_P(EngineJoinTest, OverlappingSplitFilesShareTheOverlapOnBothSides)
{
    const FormatCase c = GetParam();
    const size_t frames = Rate * 40, split = Rate * 12;
    const auto input = EngineTestKit::ramp(frames);
    GatedInput gated(input);
    auto engine = makeGatedEngine(gated, c.format);
    engine->SetSplitOverlap(5);
    const QString first = path(QStringLiteral("overlap1.%1").arg(QLatin1String(c.extension)));
    const QString second = path(QStringLiteral("overlap2.%1").arg(QLatin1String(c.extension)));
    engine->SetOutputFileName(first);
    engine->StartRecord(2, 44100);
    ASSERT_TRUE(captureUpTo(*engine, gated, split));
    engine->SetNextStopSplits(true);
    engine->StopRecord();
    EXPECT_TRUE(engine->IsTailOpen());
    gated.openUpTo(frames);
    QThread::msleep(20);
    engine->SetOutputFileName(second);
    engine->SetNextStartJoinsPrevious(true);
    engine->StartRecord(2, 44100);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, frames));
    ASSERT_TRUE(waitTailClosed(*engine));
    engine->StopRecord();

    const Decoded a = EngineTestKit::decode(first);
    const Decoded b = EngineTestKit::decode(second);
    const size_t shared = 10 * Rate * 2;
    ASSERT_EQ(a.samples.size(), 2 * (split + Rate * 5));
    ASSERT_GE(b.samples.size(), shared);
    EXPECT_TRUE(std::equal(a.samples.end() - qsizetype(shared), a.samples.end(), b.samples.begin()));
    EXPECT_EQ(a.samples.size() + b.samples.size(), input.size() + shared);
    EXPECT_TRUE(std::equal(a.samples.begin(), a.samples.end(), input.begin()));
    EXPECT_TRUE(std::equal(b.samples.begin(), b.samples.end(), input.end() - qsizetype(b.samples.size())));
    EXPECT_TRUE(engine->TakeEvents().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lossless, EngineJoinTest,
                         ::testing::Values(FormatCase{afWAV, "wav", true, 0}, FormatCase{afFLAC, "flc", true, 0},
                                           FormatCase{afAIFF, "aiff", true, 0}, FormatCase{afAU, "au", true, 0}),
                         [](const auto &info) { return std::string(info.param.extension); });

// Catches a tail that outlives the recorder stopped or deactivated during the overlap, or that
// loses audio when cut short: a later stop, or CloseTail when no file follows, closes it at once,
// on the same sample as the file recorded alongside it, and with every sample up to there.
TEST_F(EngineFileTest, AStopDuringTheOverlapClosesTheTailAtOnce)
{
    const size_t frames = Rate * 40, split = Rate * 12, overlap = Rate * 10;
    const auto input = EngineTestKit::ramp(frames);
    GatedInput gated(input);
    auto engine = makeGatedEngine(gated, afWAV);
    engine->SetSplitOverlap(10);
    const QString first = path(QStringLiteral("cut1.wav")), second = path(QStringLiteral("cut2.wav"));
    engine->SetOutputFileName(first);
    engine->StartRecord(2, 44100);
    ASSERT_TRUE(captureUpTo(*engine, gated, split));
    engine->SetNextStopSplits(true);
    engine->StopRecord();
    engine->SetOutputFileName(second);
    engine->SetNextStartJoinsPrevious(true);
    engine->StartRecord(2, 44100);
    const size_t deactivated = split + Rate * 2;
    ASSERT_TRUE(captureUpTo(*engine, gated, deactivated));
    engine->StopRecord();   // the recorder is deactivated 2 s into the overlap
    EXPECT_FALSE(engine->IsTailOpen());

    const QString third = path(QStringLiteral("cut3.wav"));
    engine->SetOutputFileName(third);
    engine->StartRecord(2, 44100);
    const size_t closed = deactivated + Rate * 2;
    ASSERT_TRUE(captureUpTo(*engine, gated, closed));
    engine->SetNextStopSplits(true);
    engine->StopRecord();
    ASSERT_TRUE(engine->IsTailOpen());
    engine->CloseTail();   // the program closes with no file after the split
    EXPECT_FALSE(engine->IsTailOpen());
    gated.openUpTo(frames);

    const Decoded a = EngineTestKit::decode(first);
    const Decoded b = EngineTestKit::decode(second);
    EXPECT_EQ(a.samples.size(), 2 * deactivated);
    EXPECT_EQ(b.samples.size(), 2 * (deactivated - split + overlap));
    EXPECT_TRUE(std::equal(a.samples.begin(), a.samples.end(), input.begin()));
    EXPECT_TRUE(std::equal(b.samples.begin(), b.samples.end(), input.begin() + qsizetype(2 * (split - overlap))));
    const Decoded c = EngineTestKit::decode(third);
    EXPECT_EQ(c.samples.size(), 2 * (closed - deactivated));
    EXPECT_TRUE(std::equal(c.samples.begin(), c.samples.end(), input.begin() + qsizetype(2 * deactivated)));
    EXPECT_TRUE(engine->TakeEvents().isEmpty());
}

// Catches peaks on the wrong scale or channel, a decibel conversion off by more than 0.2 dB, a
// software gain that is not applied, and a sequence that does not grow.
TEST_F(EngineFileTest, PeaksOfAMinusSixDbSineReadMinusSixDb)
{
    EXPECT_NEAR(FloatToDb(32767), 0.0, 1e-9);
    EXPECT_NEAR(FloatToDb(0), 20 * std::log10(1.0 / 32767), 1e-9);
    EXPECT_DOUBLE_EQ(FloatToDb(-16000), FloatToDb(16000));
    EXPECT_DOUBLE_EQ(FloatToDb(std::nan("")), -96.0);

    const size_t frames = Rate;
    EngineTestKit::setInput(EngineTestKit::sine(frames, -6, -20));
    EngineConfig config;
    config.sourceFrames = frames;
    auto engine = makeEngine(config);
    engine->SetStreamEnabled(true);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, frames));
    AudioPeaks peaks = engine->GetPeaks();
    EXPECT_EQ(peaks.sequence, frames / CaptureThread::PeakFrames);
    EXPECT_NEAR(FloatToDb(peaks.left), -6.0, 0.2);
    EXPECT_NEAR(FloatToDb(peaks.right), -20.0, 0.2);

    engine->SetStreamEnabled(false);
    engine->SetDeviceLineVolume(50);
    EXPECT_EQ(engine->GetDeviceLineVolume(), 50);
    auto halved = makeEngine(config);
    halved->SetDeviceLineVolume(50);
    halved->SetStreamEnabled(true);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*halved, frames));
    EXPECT_NEAR(FloatToDb(halved->GetPeaks().left), -12.0, 0.2);
}

// Catches a second's peak that is only the latest measurement (a short loud passage inside the
// second missed by silence detection), one that is never published, and seconds lost or shifted
// in the history a reader takes several of at once.
TEST_F(EngineFileTest, EachSecondsPeakIsTheHighestOfTheWholeSecondAndIsKept)
{
    const int seconds = 10;
    std::vector<int16_t> input;
    for (int second = 0; second < seconds; ++second) {
        const std::vector<int16_t> burst = EngineTestKit::sine(Rate / 5, -2.0 * second - 3, -2.0 * second - 4);
        const std::vector<int16_t> quiet = EngineTestKit::sine(Rate - Rate / 5, -40, -40);
        input.insert(input.end(), burst.begin(), burst.end());
        input.insert(input.end(), quiet.begin(), quiet.end());
    }
    EngineTestKit::setInput(input);
    EngineConfig config;
    config.sourceFrames = input.size() / 2;
    auto engine = makeEngine(config);
    engine->SetStreamEnabled(true);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, input.size() / 2));
    const AudioPeaks peaks = engine->GetPeaks();
    EXPECT_NEAR(FloatToDb(peaks.left), -40.0, 0.2);
    ASSERT_EQ(peaks.seconds, quint64(seconds));
    for (int i = 0; i < AudioPeaks::SecondsKept; ++i) {
        const int second = seconds - 1 - i;
        EXPECT_NEAR(FloatToDb(peaks.secondLeft[i]), -2.0 * second - 3, 0.2) << "second " << second;
        EXPECT_NEAR(FloatToDb(peaks.secondRight[i]), -2.0 * second - 4, 0.2) << "second " << second;
    }
}

// Catches a writer that falls behind silently: a ring overflow must be reported with its size.
TEST_F(EngineFileTest, OverrunIsReported)
{
    const size_t frames = Rate * 20;
    EngineTestKit::setInput(EngineTestKit::sine(frames, -6, -6));
    EngineConfig config;
    config.sourceFrames = frames;
    config.ringFrames = 2048;
    auto engine = makeEngine(config);
    engine->SetFILEFORMAT(afMP4);
    engine->SetOutputFileName(path(QStringLiteral("overrun.mp4")));
    engine->StartRecord(2, 44100);
    // Peaks count every frame read, kept or dropped.
    const quint64 lastPeak = frames / CaptureThread::PeakFrames;
    for (int i = 0; i < 30000 && engine->GetPeaks().sequence < lastPeak; ++i)
        QThread::msleep(1);
    engine->StopRecord();
    const auto events = engine->TakeEvents();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events[0].kind, AudioEngineEvent::Overrun);
    EXPECT_GT(events[0].count, 0);
    EXPECT_TRUE(events[0].text.contains(QStringLiteral("perdus")));
    EXPECT_TRUE(engine->TakeEvents().isEmpty());   // reported once
}

// Catches a start that reports success without a file, or leaves a stray file behind.
TEST_F(EngineFileTest, RefusedStartsThrowAndLeaveNoFile)
{
    AlsaAudioCtl bare;
    bare.SetOutputFileName(path(QStringLiteral("nodevice.wav")));
    EXPECT_THROW(bare.StartRecord(2, 44100), AudioCtlError);

    auto engine = makeEngine({});
    for (int format : {afWAV, afMP3, afMP4}) {
        engine->SetFILEFORMAT(format);
        const QString file = path(QStringLiteral("missing/folder/file"));
        engine->SetOutputFileName(file);
        EXPECT_THROW(engine->StartRecord(2, 44100), AudioCtlError);
        EXPECT_FALSE(QFile::exists(file));
    }
    engine->StopRecord();   // nothing recording: harmless
    EXPECT_THROW(engine->PauseRecord(), AudioCtlError);
}

// Catches a failed stop that leaves the engine recording (a second failure, a refused next start,
// a locked format), a failure told only by the exception or told twice, and a next file that
// loses the samples after the failed stop. The first file is an MP3 on a full device: its writes
// and its close fail for real.
TEST_F(EngineFileTest, FailedStopLeavesTheEngineStoppedAndIsReportedOnce)
{
    const size_t frames = Rate * 40;
    const auto input = EngineTestKit::ramp(frames);
    auto engine = makeUnpacedEngine(input, afMP3);
    // Through a link: whatever the engine removes, the device itself stays.
    const QString full = path(QStringLiteral("full.mp3"));
    QFile::remove(full);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full));
    engine->SetOutputFileName(full);
    engine->StartRecord(2, 44100);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, Rate * 2));
    QString failure;
    try {
        engine->StopRecord();
    } catch (const AudioCtlError &error) {
        failure = QString::fromStdString(error.what());
    }
    const quint64 capturedAfterStop = engine->capturedFrames();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Fichier \"%1\" mal terminé : ").arg(full))) << failure.toStdString();
    ASSERT_NO_THROW(engine->SetFILEFORMAT(afWAV));   // refused while a recording is in progress
    EXPECT_NO_THROW(engine->StopRecord());           // stopped already: nothing left to fail

    const QString next = path(QStringLiteral("after-failed-stop.wav"));
    engine->SetOutputFileName(next);
    engine->StartRecord(2, 44100);
    ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, frames));
    engine->StopRecord();

    const Decoded d = EngineTestKit::decode(next);
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.channels, 2);
    ASSERT_GE(d.samples.size(), 2u);
    // Each ramp frame holds its own index: the file (not asked to join) starts at its own moment,
    // after the failed stop, and runs without a gap to the end of the input.
    const size_t start = size_t(uint16_t(d.samples[0])) | size_t(uint16_t(d.samples[1])) << 16;
    EXPECT_GE(start, capturedAfterStop);
    ASSERT_EQ(start * 2 + d.samples.size(), input.size());
    EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.end(), input.begin() + std::ptrdiff_t(start * 2)));

    // The writes that failed before the stop are reported too; the stop's own failure once.
    int stopFailures = 0;
    for (const AudioEngineEvent &event : engine->TakeEvents()) {
        EXPECT_EQ(event.kind, AudioEngineEvent::WriteError) << event.text.toStdString();
        stopFailures += event.text == failure ? 1 : 0;
    }
    EXPECT_EQ(stopFailures, 1);
    EXPECT_TRUE(engine->TakeEvents().isEmpty());
}

// A file on a full disk behind an encoder that buffers: every write is accepted, every sync and
// the close fail.
class FullDiskEncoder : public Encoder {
public:
    bool open(const QString &, const FileTags &) override { return true; }
    bool write(const int16_t *, size_t) override { return true; }
    bool sync() override { return fail(QStringLiteral("disque plein")); }
    bool close() override { return fail(QStringLiteral("disque plein")); }
};

// Catches a disk that stays full reported again at every sync (the accepted writes between two
// syncs taken for a recovery: a journal line a second), and a failed finish missing from the
// write errors, out of order, or worded otherwise than the failure StopRecord throws.
TEST(RecordWriterTest, AFullDiskIsOneWriteErrorThenOneBadlyFinishedFile)
{
    SpscRing ring(Rate);
    GapQueue gaps;
    RecordWriter writer(ring, gaps);
    writer.startFile(std::make_unique<FullDiskEncoder>(), std::make_unique<SampleConverter>(44100, 2), 0, false,
                     QStringLiteral("heure.mp3"));
    // Audio keeps coming over at least two syncs (one a second).
    const size_t chunk = Rate / 100;
    const std::vector<int16_t> block(chunk * 2, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < end) {
        if (ring.freeFrames() >= chunk)
            ring.write(block.data(), chunk);
        QThread::msleep(10);
    }
    QString error;
    EXPECT_FALSE(writer.stopFile(ring.writePos(), &error));
    EXPECT_EQ(error, QStringLiteral("Fichier \"heure.mp3\" mal terminé : disque plein"));
    const std::vector<QString> errors = writer.takeWriteErrors();
    const QStringList expected{QStringLiteral("Erreur d'écriture du fichier \"heure.mp3\" : disque plein"), error};
    EXPECT_EQ(QStringList(errors.begin(), errors.end()).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
}

// Catches silence put at the wrong place or of the wrong length where the capture stream missed
// frames, and silence added to a paused file (its clock stops on purpose).
TEST(RecordWriterTest, AGapBecomesSilenceAtItsPositionOnlyWhileRecording)
{
    SpscRing ring(Rate);
    GapQueue gaps;
    RecordWriter writer(ring, gaps);
    const QString file = EngineTestKit::tempDir() + QStringLiteral("/gap.wav");
    auto encoder = Encoder::create(afWAV, FormatCatalog::sets(afWAV)[0]);
    ASSERT_TRUE(encoder->open(file, FileTags()));
    const auto input = EngineTestKit::ramp(30000);
    gaps.push({10000, 3000});
    gaps.push({25000, 4000});   // paused from 20000 to 28000
    writer.startFile(std::move(encoder), std::make_unique<SampleConverter>(44100, 2), 0, false, file);
    writer.pause(20000);
    writer.resume(28000);
    ring.write(input.data(), 30000);
    QString error;
    ASSERT_TRUE(writer.stopFile(30000, &error)) << error.toStdString();

    std::vector<int16_t> expected(input.begin(), input.begin() + 10000 * 2);
    expected.resize(expected.size() + 3000 * 2, 0);
    expected.insert(expected.end(), input.begin() + 10000 * 2, input.begin() + 20000 * 2);
    expected.insert(expected.end(), input.begin() + 28000 * 2, input.end());
    const Decoded d = EngineTestKit::decode(file);
    EXPECT_EQ(d.samples.size(), expected.size());
    EXPECT_TRUE(d.samples == expected);
}

// Where a WAV, AIFF or AU header says the sample data starts and how many bytes it holds, the
// size its container claims (0 for AU, which has none) and the frames AIFF counts (else -1).
struct DeclaredData {
    qint64 offset = -1;
    qint64 bytes = -1;
    qint64 container = 0;
    qint64 frames = -1;
};

DeclaredData declaredData(const QByteArray &file, int format)
{
    auto be32 = [&](qint64 at) { return qint64(qFromBigEndian<quint32>(file.constData() + at)); };
    auto le32 = [&](qint64 at) { return qint64(qFromLittleEndian<quint32>(file.constData() + at)); };
    DeclaredData d;
    if (format == afAU) {
        d.offset = be32(4);
        d.bytes = be32(8);
        return d;
    }
    const bool wav = format == afWAV;
    d.container = (wav ? le32(4) : be32(4)) + 8;
    for (qint64 at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const qint64 size = wav ? le32(at + 4) : be32(at + 4);
        if (!wav && id == "COMM")
            d.frames = be32(at + 10);
        if (id == (wav ? "data" : "SSND")) {
            d.offset = wav ? at + 8 : at + 16 + be32(at + 8);
            d.bytes = wav ? size : size - 8;
            return d;
        }
        at += 8 + size + (size & 1);
    }
    return d;
}

// Unmounts the small filesystem a test mounted, whatever the test's outcome.
struct Mounted {
    QString point;
    ~Mounted() { QProcess::execute(QStringLiteral("umount"), {point}); }
};

// Catches a file on a full disk whose header counts more or fewer frames than the data it holds,
// or whose data ends inside a frame (WAV, AU and AIFF), a FLAC file left undecodable, and a full
// disk that goes unreported.
TEST_F(EngineFileTest, FullDiskLeavesEachFileDecodableWithAHeaderMatchingItsData)
{
    const QString point = path(QStringLiteral("small-disk"));
    QDir().mkpath(point);
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), point}) != 0)
        GTEST_SKIP() << "cannot mount a 64 KB tmpfs (needs root)";
    const Mounted mounted{point};
    const size_t frames = Rate * 3;
    std::vector<int16_t> input(frames * 2);   // noise: FLAC must not squeeze it under 64 KB
    uint32_t seed = 1;
    for (int16_t &sample : input) {
        seed = seed * 1664525u + 1013904223u;
        sample = int16_t(seed >> 16);
    }
    EngineTestKit::setInput(input);
    for (const auto &[format, extension] : {std::pair{afWAV, "wav"}, {afAU, "au"}, {afAIFF, "aiff"}, {afFLAC, "flc"}}) {
        SCOPED_TRACE(extension);
        EngineConfig config;
        config.sourceFrames = frames;
        auto engine = makeEngine(config);
        engine->SetFILEFORMAT(format);
        const QString file = point + QStringLiteral("/full.") + QLatin1String(extension);
        engine->SetOutputFileName(file);
        engine->StartRecord(2, 44100);
        ASSERT_TRUE(EngineTestKit::waitCaptured(*engine, frames));
        try {
            engine->StopRecord();
        } catch (const AudioCtlError &) {
        }
        const auto events = engine->TakeEvents();
        EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                                [](const AudioEngineEvent &e) { return e.kind == AudioEngineEvent::WriteError; }));
        engine.reset();

        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        const Decoded d = EngineTestKit::decode(file);
        ASSERT_GT(d.samples.size(), 0u);
        ASSERT_LE(d.samples.size(), input.size());
        EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.end(), input.begin()));
        if (format != afFLAC) {
            const DeclaredData data = declaredData(bytes, format);
            EXPECT_EQ(data.offset + data.bytes, bytes.size());
            EXPECT_EQ(data.bytes, qint64(d.samples.size()) * 2);
            EXPECT_EQ(data.bytes % 4, 0);
            if (format != afAU) {
                EXPECT_EQ(data.container, bytes.size());
            }
            if (format == afAIFF) {
                EXPECT_EQ(data.frames * 4, data.bytes);
            }
        }
        QFile::remove(file);
    }
}

} // namespace

// Catches a VOX file stretched by the library's padding of odd-sized writes (one sample each:
// seconds an hour) and odd-sized writes reported as failures.
TEST_F(EngineFileTest, VoxKeepsTheExactSampleCountOverOddWrites)
{
    const ParamSet &set = FormatCatalog::sets(afVOX)[0];
    auto encoder = Encoder::create(afVOX, set);
    const QString file = path(QStringLiteral("odd.vox"));
    ASSERT_TRUE(encoder->open(file, FileTags()));
    const std::vector<int16_t> block(333, 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(encoder->write(block.data(), block.size())) << i;
    ASSERT_TRUE(encoder->close());
    EXPECT_EQ(QFileInfo(file).size() * 2, 333000);   // two samples a byte
}
