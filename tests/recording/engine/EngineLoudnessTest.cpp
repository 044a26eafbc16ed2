// Loudness of the recorded files: the meter against the EBU's published test signals (sine tones of
// stated levels and lengths), the true peak between the samples, the figures of a file the engine
// recorded, and the broadcast chunk of a WAV as another program reads it.
#include "EngineTestKit.h"
#include "recording/engine/BextLoudness.h"
#include "recording/engine/EngineFactory.h"
#include "recording/engine/LoudnessMeter.h"
#include "recording/engine/LoudnessTag.h"
#include "recording/engine/TruePeakMeter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
constexpr int Rate = 44100;

struct Tone {
    double dbfs;      // peak level of a 1 kHz stereo sine
    double seconds;
};

std::vector<int16_t> tones(const std::vector<Tone> &sequence)
{
    std::vector<int16_t> out;
    size_t at = 0;
    for (const Tone &t : sequence) {
        const double amplitude = 32768.0 * std::pow(10.0, t.dbfs / 20.0);
        const size_t frames = size_t(std::lround(t.seconds * Rate));
        for (size_t i = 0; i < frames; ++i, ++at) {
            const auto v = int16_t(std::clamp(std::lround(amplitude * std::sin(2 * M_PI * 1000.0 * double(at) / Rate)), -32768L, 32767L));
            out.push_back(v);
            out.push_back(v);
        }
    }
    return out;
}

FileLoudness measure(const std::vector<int16_t> &audio)
{
    LoudnessMeter meter(2, Rate);
    for (size_t at = 0; at < audio.size() / 2;) {   // in the writer's uneven pieces
        const size_t n = std::min<size_t>(audio.size() / 2 - at, 1000 + at % 3000);
        meter.add(audio.data() + 2 * at, n);
        at += n;
    }
    return meter.figures();
}
// An engine that has recorded the whole of `input` into `file`, unpaced (none if it could not).
std::unique_ptr<AlsaAudioCtl> recordWhole(const std::vector<int16_t> &input, int format, const QString &file)
{
    EngineTestKit::setInput(input);
    EngineConfig config;
    config.sourceFrames = input.size() / 2;
    config.ringFrames = Rate;
    config.waitForWriter = true;
    auto engine = std::make_unique<AlsaAudioCtl>(config);
    engine->SetDeviceIndex(EngineTestKit::deviceIndex(*engine, EngineTestKit::inputName()));
    engine->SetFILEFORMAT(format);
    engine->SetOutputFileName(file);
    engine->StartRecord(2, 44100);
    const bool whole = EngineTestKit::waitCaptured(*engine, input.size() / 2);
    engine->StopRecord();
    return whole ? std::move(engine) : nullptr;
}

// What a program we did not write prints of a file, its errors after its output.
QString readerOutput(const QString &program, const QStringList &arguments)
{
    QProcess reader;
    reader.start(program, arguments);
    reader.waitForFinished(30000);
    return QString::fromUtf8(reader.readAllStandardOutput() + reader.readAllStandardError());
}
}

// Catches a meter off the standard's weighting, gating or range: the integrated loudness of the
// stereo cases of EBU Tech 3341 within 0.1 LU, and the loudness range of those of Tech 3342 within
// 1 LU.
TEST(Loudness, TheEbuTestSignalsMeasureWithinTheirTolerances)
{
    struct Case {
        const char *what;
        std::vector<Tone> signal;
        double integrated;
        double range;   // NAN: not a range case
    };
    const Case cases[] = {
        {"3341-1", {{-23, 20}}, -23.0, NAN},
        {"3341-2", {{-33, 20}}, -33.0, NAN},
        {"3341-3", {{-36, 10}, {-23, 60}, {-36, 10}}, -23.0, NAN},
        {"3341-4", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}, -23.0, NAN},
        {"3341-5", {{-26, 20}, {-20, 20.1}, {-26, 20}}, -23.0, NAN},
        {"3342-1", {{-20, 20}, {-30, 20}}, NAN, 10.0},
        {"3342-2", {{-20, 20}, {-15, 20}}, NAN, 5.0},
        {"3342-3", {{-40, 20}, {-20, 20}}, NAN, 20.0},
        {"3342-4", {{-50, 20}, {-35, 20}, {-20, 20}, {-35, 20}, {-50, 20}}, NAN, 15.0},
    };
    for (const Case &c : cases) {
        const FileLoudness f = measure(tones(c.signal));
        ASSERT_TRUE(f.valid) << c.what;
        if (!std::isnan(c.integrated)) {
            EXPECT_NEAR(f.integrated, c.integrated, 0.1) << c.what;
        }
        if (!std::isnan(c.range)) {
            EXPECT_NEAR(f.range, c.range, 1.0) << c.what;
        }
    }
    const FileLoudness steady = measure(tones({{-23, 20}}));
    EXPECT_NEAR(steady.maxMomentary, -23.0, 0.1);
    EXPECT_NEAR(steady.maxShortTerm, -23.0, 0.1);
    EXPECT_FALSE(measure(tones({{-23, 0.3}})).valid);   // shorter than a momentary block
}

// Catches a true peak read from the samples alone (a quarter-rate sine sampled 45 degrees off its
// crests shows samples 3 dB under its peak), an interpolation that overshoots a tone sampled on its
// crests, and a stretch left uninterpolated that held the file's highest peak after quieter ones,
// whether the audio comes in large pieces or a frame at a time.
TEST(Loudness, TheTruePeakIsFoundBetweenTheSamples)
{
    const auto quarterRate = [](double peakDbfs, double phase, size_t frames) {
        std::vector<int16_t> out;
        const double amplitude = 32768.0 * std::pow(10.0, peakDbfs / 20.0);
        for (size_t i = 0; i < frames; ++i) {
            const auto v = int16_t(std::lround(amplitude * std::sin(M_PI / 2 * double(i) + phase)));
            out.push_back(v);
            out.push_back(v);
        }
        return out;
    };
    struct Case {
        const char *what;
        std::vector<int16_t> audio;
        double truePeak;   // NAN: only the same however the audio is cut
    };
    std::vector<int16_t> quietThenLoud = tones({{-30, 2}});
    const std::vector<int16_t> loud = quarterRate(-6, M_PI / 4, Rate);
    quietThenLoud.insert(quietThenLoud.end(), loud.begin(), loud.end());
    std::vector<int16_t> burst = tones({{-30, 1}});   // three loud samples, then silence
    const std::vector<int16_t> crest = quarterRate(-6, M_PI / 4, 3);
    burst.insert(burst.end(), crest.begin(), crest.end());
    burst.resize(burst.size() + 2 * 100, 0);
    const Case cases[] = {
        {"45 degrees off the crests", quarterRate(-6, M_PI / 4, Rate), -6.0},
        {"on the crests", quarterRate(-6, M_PI / 2, Rate), -6.0},
        {"after a quieter stretch", quietThenLoud, -6.0},
        {"a short burst", burst, NAN},
    };
    for (const Case &c : cases) {
        TruePeakMeter whole(2), byFrame(2);
        const size_t frames = c.audio.size() / 2;
        whole.add(c.audio.data(), frames);
        for (size_t at = 0; at < frames; ++at)
            byFrame.add(c.audio.data() + 2 * at, 1);
        EXPECT_DOUBLE_EQ(byFrame.maxTruePeak(), whole.maxTruePeak()) << c.what;
        if (std::isnan(c.truePeak))
            continue;
        const double db = 20 * std::log10(whole.maxTruePeak());
        EXPECT_LE(db, c.truePeak + 0.2) << c.what;   // the tolerance of EBU Tech 3341
        EXPECT_GE(db, c.truePeak - 0.4) << c.what;
    }
}

// Catches figures lost between the writer and the UI thread (or handed twice), a WAV whose
// broadcast chunk another program does not read as version 2 with the figures, and a patch that
// damages the audio; a file of another format is measured and left as its encoder wrote it.
TEST(Loudness, ARecordedFileHasItsFiguresAndAWavKeepsThemInItsBroadcastChunk)
{
    EngineTestKit::setUp();
    const std::vector<int16_t> input = tones({{-23, 6}});
    for (const auto &[format, extension] : {std::pair{afWAV, "wav"}, std::pair{afFLAC, "flc"}}) {
        const QString file = EngineTestKit::tempDir() + QStringLiteral("/loudness.") + QLatin1String(extension);
        const std::unique_ptr<AlsaAudioCtl> recorded = recordWhole(input, format, file);
        ASSERT_TRUE(recorded);
        AlsaAudioCtl &engine = *recorded;
        const FileLoudness f = engine.TakeFileLoudness(file);
        ASSERT_TRUE(f.valid) << extension;
        EXPECT_NEAR(f.integrated, -23.0, 0.2) << extension;
        EXPECT_NEAR(f.truePeak, -23.0, 0.3) << extension;
        EXPECT_FALSE(engine.TakeFileLoudness(file).valid) << extension;
        EXPECT_TRUE(EngineTestKit::decode(file).samples == input) << extension;
        if (format != afWAV)
            continue;
        if (QStandardPaths::findExecutable(QStringLiteral("mediainfo")).isEmpty())
            GTEST_FAIL() << "mediainfo is missing (scripts/install-deps installs it)";
        const auto mediainfo = [&file](const QStringList &options) {
            return readerOutput(QStringLiteral("mediainfo"), options + QStringList{file});
        };
        const QString out = mediainfo({});
        const std::array<int16_t, 5> stored = BextLoudness::encode(f);
        const char *fields[] = {"LoudnessValue", "LoudnessRange", "MaxTruePeakLevel", "MaxMomentaryLoudness",
                                "MaxShortTermLoudness"};
        for (size_t i = 0; i < stored.size(); ++i) {
            const QRegularExpression line(QStringLiteral("%1\\s*:\\s*(-?[0-9.]+)").arg(QLatin1String(fields[i])));
            const QRegularExpressionMatch m = line.match(out);
            ASSERT_TRUE(m.hasMatch()) << fields[i] << "\n" << out.toStdString();
            EXPECT_NEAR(m.captured(1).toDouble(), stored[i] / 100.0, 0.005) << fields[i];
        }
        EXPECT_TRUE(mediainfo({QStringLiteral("--Details=1")}).contains(QRegularExpression(QStringLiteral("Version:\\s*2 "))));
    }
}

// Catches a format whose metadata comes before the audio left without its figures, a tag value
// another program does not read, a patch that moves or damages the audio (an Ogg page whose
// checksum was not made again is dropped by a decoder), and a placeholder left in a finished file.
TEST(Loudness, TheOtherFormatsKeepTheFiguresInALoudnessTag)
{
    EngineTestKit::setUp();
    const std::vector<int16_t> input = tones({{-23, 6}});
    for (const auto &[format, extension] : {std::pair{afMP3, "mp3"}, std::pair{afOGG, "ogg"}, std::pair{afWMA, "wma"},
                                            std::pair{afMP4, "mp4"}}) {
        SCOPED_TRACE(extension);
        const QString file = EngineTestKit::tempDir() + QStringLiteral("/tagged.") + QLatin1String(extension);
        const std::unique_ptr<AlsaAudioCtl> recorded = recordWhole(input, format, file);
        ASSERT_TRUE(recorded);
        AlsaAudioCtl &engine = *recorded;
        const FileLoudness f = engine.TakeFileLoudness(file);
        ASSERT_TRUE(f.valid);
        const QString tags = readerOutput(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                                     QStringLiteral("-show_entries"),
                                                                     QStringLiteral("format_tags:stream_tags"),
                                                                     QStringLiteral("-of"), QStringLiteral("default=nw=1"), file});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(?i)TAG:(?:LOUDNESS|description)=(I=\\S+ LUFS LRA=\\S+ LU TP=\\S+ dBTP)")).match(tags);
        ASSERT_TRUE(m.hasMatch()) << tags.toStdString();
        EXPECT_EQ(m.captured(1), QString::fromLatin1(LoudnessTag::value(f)).section(QStringLiteral(" M="), 0, 0));
        const Decoded d = EngineTestKit::decode(file);
        EXPECT_NEAR(d.seconds(), 6.0, 0.2);
        EXPECT_TRUE(readerOutput(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                            QStringLiteral("-i"), file, QStringLiteral("-f"),
                                                            QStringLiteral("null"), QStringLiteral("-")})
                        .trimmed()
                        .isEmpty());
    }
}
