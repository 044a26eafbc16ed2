// The browser on the real media player (Qt Multimedia, GStreamer back end) playing to the private
// PulseAudio null sink: one short recording per format, written by the capture engine's own
// encoders into a subfolder of the destination folder, found by the search, loaded, played and
// sought; recordings still being written or cut short by a kill, played and followed as they grow;
// and files the player cannot play. Skipped without PULSE_SERVER.
#include "PlayerTestSupport.h"
#include "player/playback/QtMediaPlayback.h"
#include "recording/engine/Encoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

// Seconds of a 440 Hz tone in the format's first parameter set.
std::vector<int16_t> tone(const ParamSet &set, int seconds)
{
    const size_t frames = size_t(set.rate) * size_t(seconds);
    std::vector<int16_t> samples(frames * size_t(set.channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < set.channels; ++c)
            samples[i * size_t(set.channels) + size_t(c)] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(i) / set.rate));
    return samples;
}

// A file being written by the engine's encoder: what is written is synced, as the writer does.
struct GrowingFile {
    GrowingFile(int format, const QString &path)
        : set(FormatCatalog::sets(format).front()), encoder(Encoder::create(format, set)), opened(encoder && encoder->open(path, FileTags()))
    {
    }
    ~GrowingFile() { encoder->close(); }
    bool add(int seconds)
    {
        const std::vector<int16_t> samples = tone(set, seconds);
        return opened && encoder->write(samples.data(), samples.size() / size_t(set.channels)) && encoder->sync();
    }
    ParamSet set;
    std::unique_ptr<Encoder> encoder;
    bool opened;
};

// kSeconds of the tone, through the engine's encoder, closed.
bool encode(int format, const QString &path)
{
    GrowingFile file(format, path);
    return file.add(kSeconds) && file.encoder->close();
}

bool finishOpening(PlayerTransport &t)
{
    return waitFor([&] { return !t.loading(); }, QtMediaPlayback::kOpenTimeoutMs + 2000);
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
    ASSERT_TRUE(finishOpening(t));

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

// Catches a recording being written, or one cut short by a kill, that the player refuses (an MP3
// whose first frame counts no audio yet, an unfinished WMA or FLAC states no length), an opening
// that holds the caller until the back end answers, and a growing recording whose playing stops at
// the end it had when it was opened.
TEST_P(RealPlayback, RecordingInProgressOrKilledPlaysAndFollowsItsGrowth)
{
    if (pulseMissing())
        GTEST_SKIP() << "PULSE_SERVER is unset";
    const FormatCase c = GetParam();
    PlayerFixture f;
    const QString killed = f.write(QString("Korvanel01_{0}_13h-14h.") + c.ext, "");
    const QString growing = f.write(QString("Korvanel01_{0}_14h-15h.") + c.ext, "");
    {
        GrowingFile cut(c.format, killed);
        ASSERT_TRUE(cut.add(kSeconds));
        QFile::remove(killed + ".tmp");
        ASSERT_TRUE(QFile::copy(killed, killed + ".tmp"));
    }
    ASSERT_TRUE(QFile::remove(killed) && QFile::rename(killed + ".tmp", killed));   // as the kill left it
    GrowingFile live(c.format, growing);
    ASSERT_TRUE(live.add(2));
    RealPlayer real(f);
    real.player.searchFiles(true);
    PlayerTransport &t = real.player.transport();
    ASSERT_EQ(real.player.filePaths(), QStringList({growing, killed}));

    real.player.selectFile(1);
    EXPECT_TRUE(t.loading());
    ASSERT_TRUE(finishOpening(t));
    ASSERT_TRUE(t.PlayerFileInfo().MPOpened) << "killed " << c.ext;
    // A fragmented MP4's length comes once measured, after the opening.
    EXPECT_TRUE(waitFor([&] { return std::abs(t.PlayerFileInfo().FileLength - kSeconds * 1000) <= c.lengthToleranceMs; }, 3000))
        << "killed " << c.ext << " length " << t.PlayerFileInfo().FileLength;
    t.play();
    EXPECT_TRUE(waitFor([&] { t.timerTick(); return t.PlayerFileInfo().FilePosition > 3000; }, 8000))
        << c.ext << " killed stopped at " << t.PlayerFileInfo().FilePosition << " of " << t.PlayerFileInfo().FileLength;

    real.player.selectFile(0);
    ASSERT_TRUE(finishOpening(t));
    ASSERT_TRUE(t.PlayerFileInfo().MPOpened) << "growing " << c.ext;
    EXPECT_GT(t.PlayerFileInfo().FileLength, 0);
    t.play();
    ASSERT_TRUE(live.add(3));
    EXPECT_TRUE(waitFor([&] { t.timerTick(); return t.PlayerFileInfo().FilePosition > 2000 + 500; }, 8000))
        << c.ext << " stopped at " << t.PlayerFileInfo().FilePosition << " of " << t.PlayerFileInfo().FileLength;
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
    real.player.searchFiles(true);
    EXPECT_TRUE(finishOpening(real.player.transport()));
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
