// Whether a recorded file holds audio, the question asked of a crash's leftovers before one is
// removed: asked of what a kill leaves of every format, at once and after three seconds.
#include "recording/AudioCtl.h"
#include "recording/engine/AudioProbe.h"
#include "recording/engine/Encoder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {
const char *const Extensions[afCount] = {"wav", "mp3", "wma", "ogg", "vox", "au", "aif", "mp4", "flc"};

// What a kill leaves of a file of `format` after `frames` frames of a tone (none: its header):
// the bytes on disk after the writer's last sync, copied before the file is closed.
QString killedRecording(const QTemporaryDir &dir, int format, size_t frames, const char *name)
{
    const ParamSet &set = FormatCatalog::sets(format).front();
    std::unique_ptr<Encoder> encoder = Encoder::create(format, set);
    const QString path = dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(Extensions[format])));
    const QString killed = dir.filePath(QStringLiteral("killed-") + QFileInfo(path).fileName());
    if (!encoder || !encoder->open(path, FileTags()))
        return QString();
    std::vector<int16_t> samples(frames * size_t(set.channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(double(i / size_t(set.channels)) * 0.06));
    constexpr size_t Block = 1024;   // as the writer thread hands them over
    for (size_t done = 0; done < frames; done += Block)
        encoder->write(samples.data() + done * size_t(set.channels), std::min(Block, frames - done));
    encoder->sync();
    const bool copied = QFile::copy(path, killed);
    encoder->close();
    return copied ? killed : QString();
}
}

// Catches a header alone taken for audio (the leftover stays and fails in every reader) and,
// worse, a file with audio taken for an empty one (the crash's last seconds removed).
TEST(EngineAudioProbe, AFileKilledAtOnceHoldsNoAudioOneKilledAfterSecondsDoes)
{
    QTemporaryDir dir;
    for (int format = afWAV; format < afCount; ++format) {
        SCOPED_TRACE(format);
        const QString empty = killedRecording(dir, format, 0, "empty");
        const QString tone = killedRecording(dir, format, size_t(FormatCatalog::sets(format).front().rate * 3), "tone");
        ASSERT_FALSE(empty.isEmpty() || tone.isEmpty());
        EXPECT_FALSE(fileHoldsAudio(empty));
        EXPECT_TRUE(fileHoldsAudio(tone));
    }
    EXPECT_FALSE(fileHoldsAudio(dir.filePath(QStringLiteral("missing.wav"))));
}
