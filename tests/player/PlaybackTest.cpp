// The browser on the real media player (Qt Multimedia, GStreamer back end) playing to the private
// PulseAudio null sink: one short recording per format, written by the capture engine's own
// encoders into a subfolder of the destination folder, found by the search, loaded, played and
// sought; and files the player cannot play. Skipped without PULSE_SERVER.
#include "PlayerTestSupport.h"
#include "player/playback/QtMediaPlayback.h"
#include "recording/engine/Encoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {
constexpr int kSeconds = 4;

bool pulseMissing() { return qEnvironmentVariableIsEmpty("PULSE_SERVER"); }

// Processes events until `done` holds or `ms` have passed.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

// A 440 Hz tone of kSeconds in the format's first parameter set, through the engine's encoder.
bool encode(int format, const QString &path)
{
    const ParamSet &set = FormatCatalog::sets(format).front();
    const size_t frames = size_t(set.rate) * kSeconds;
    std::vector<int16_t> samples(frames * size_t(set.channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < set.channels; ++c)
            samples[i * size_t(set.channels) + size_t(c)] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(i) / set.rate));
    std::unique_ptr<Encoder> encoder = Encoder::create(format, set);
    return encoder && encoder->open(path, FileTags()) && encoder->write(samples.data(), frames) && encoder->close();
}

// A browser like the program's, on the real media player.
struct RealPlayer {
    explicit RealPlayer(PlayerFixture &f)
        : player({f.app->recorders().data(), f.app->userPrefs(), f.app->state(), f.clock, f.app->journal(), f.shell, &media})
    {
    }
    QtMediaPlayback media;
    AudioPlayer player;
};

struct FormatCase {
    int format;
    const char *ext;
    int lengthToleranceMs;
};
class RealPlayback : public testing::TestWithParam<FormatCase> {};
} // namespace

// Catches a format the back end cannot open, a wrong length, a position that does not move while
// playing, a seek that lands elsewhere, and a file of a subfolder that is not played from there.
TEST_P(RealPlayback, RecordingLoadsPlaysAndSeeks)
{
    if (pulseMissing())
        GTEST_SKIP() << "PULSE_SERVER is unset: start a daemon with scripts/pulse-env start DIR and source DIR/env";
    const FormatCase c = GetParam();
    PlayerFixture f;
    const QString file = f.write(QString("2024/day/Korvanel01_{0}_14h-15h.") + c.ext, "");
    ASSERT_TRUE(encode(c.format, file));
    RealPlayer real(f);
    real.player.searchFiles(true);
    PlayerTransport &t = real.player.transport();

    ASSERT_TRUE(t.PlayerFileInfo().MPOpened) << t.view().fileName.toStdString();
    EXPECT_EQ(t.PlayerFileInfo().FileName, file);
    EXPECT_NEAR(t.PlayerFileInfo().FileLength, kSeconds * 1000, c.lengthToleranceMs);
    EXPECT_EQ(t.view().start, "14h00m00s");

    t.play();
    EXPECT_TRUE(waitFor([&] { t.timerTick(); return t.PlayerFileInfo().FilePosition > 300; }, 5000))
        << "position " << t.PlayerFileInfo().FilePosition;
    t.setPosition(2500);
    waitFor([] { return false; }, 150);
    t.timerTick();
    EXPECT_NEAR(t.PlayerFileInfo().FilePosition, 2500, 500);
    t.stop();
}

// MP4: GStreamer's demuxer counts a fragmented file without its last fragment (up to 1 s short).
INSTANTIATE_TEST_SUITE_P(
    EngineFormats, RealPlayback,
    testing::Values(FormatCase{afWAV, "wav", 250}, FormatCase{afMP3, "mp3", 250}, FormatCase{afWMA, "wma", 250},
                    FormatCase{afOGG, "ogg", 250}, FormatCase{afVOX, "vox", 250}, FormatCase{afAU, "au", 250},
                    FormatCase{afAIFF, "aif", 250}, FormatCase{afMP4, "mp4", 1100}, FormatCase{afFLAC, "flc", 250}),
    [](const testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.ext); });

namespace {
struct CorruptCase {
    const char *ext;
    QByteArray content;
};
class CorruptFile : public testing::TestWithParam<CorruptCase> {};
} // namespace

// Catches a file the back end refuses shown as playable, with times or a running timer, or an
// opening that hangs.
TEST_P(CorruptFile, ShowsNotPlayable)
{
    if (pulseMissing())
        GTEST_SKIP() << "PULSE_SERVER is unset";
    const CorruptCase c = GetParam();
    PlayerFixture f;
    f.write(QString("Korvanel01_{0}_09h-10h.") + c.ext, c.content);
    RealPlayer real(f);
    QElapsedTimer timer;
    timer.start();
    real.player.searchFiles(true);
    EXPECT_LE(timer.elapsed(), QtMediaPlayback::kOpenTimeoutMs + 1000);
    const PlayerMediaView &m = real.player.transport().view();
    EXPECT_EQ(m.fileName, "<Fichier sélectionné non écoutable>");
    EXPECT_EQ(m.duration, "--:--:--");
    EXPECT_FALSE(m.playEnabled);
    EXPECT_FALSE(real.player.transport().timer().isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Garbage, CorruptFile,
    testing::Values(CorruptCase{"mp3", QByteArray(6000, 'x')}, CorruptCase{"wav", QByteArray("RIFF\x10\0\0\0WAVEjunk", 16)},
                    CorruptCase{"flc", QByteArray("fLaC") + QByteArray(200, '\0')}, CorruptCase{"mp4", QByteArray(4000, '\x01')},
                    CorruptCase{"vox", QByteArray()}),
    [](const testing::TestParamInfo<CorruptCase> &info) { return std::string(info.param.ext); });
