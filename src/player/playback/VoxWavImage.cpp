#include "player/playback/VoxWavImage.h"

#include <QFile>
#include <QtEndian>

#include <sndfile.h>

#include <fcntl.h>

#include <algorithm>

namespace {
constexpr int kHeaderBytes = 44;

void putTag(char *at, const char *tag) { std::copy(tag, tag + 4, at); }

// The canonical 44-byte header of a mono 16-bit PCM WAV file.
void writeHeader(char *h, int sampleRate, quint32 dataBytes)
{
    putTag(h, "RIFF");
    qToLittleEndian<quint32>(36 + dataBytes, h + 4);
    putTag(h + 8, "WAVE");
    putTag(h + 12, "fmt ");
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);                 // PCM
    qToLittleEndian<quint16>(1, h + 22);                 // mono
    qToLittleEndian<quint32>(quint32(sampleRate), h + 24);
    qToLittleEndian<quint32>(quint32(sampleRate) * 2, h + 28);
    qToLittleEndian<quint16>(2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    putTag(h + 36, "data");
    qToLittleEndian<quint32>(dataBytes, h + 40);
}
} // namespace

// Decoded straight into the image: an hour at 8000 Hz is 57.6 MB of PCM.
QByteArray VoxWavImage::fromFile(const QString &voxFile, int sampleRate)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM;
    const int fd = ::open(QFile::encodeName(voxFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    SNDFILE *file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file)
        return {};
    // The RIFF size fields cap an image at 4 GB; a QByteArray at 2 GB.
    const sf_count_t maxSamples = (0x7FFFFFFF - kHeaderBytes) / 2;
    const sf_count_t expected = qBound<sf_count_t>(0, info.frames, maxSamples);
    QByteArray wav(kHeaderBytes + qsizetype(expected) * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<short *>(wav.data() + kHeaderBytes);
    const sf_count_t got = expected > 0 ? sf_read_short(file, samples, expected) : 0;
    sf_close(file);
    if (got <= 0)
        return {};
    wav.truncate(kHeaderBytes + qsizetype(got) * 2);
    for (sf_count_t i = 0; i < got; ++i)
        samples[i] = qToLittleEndian(samples[i]);
    writeHeader(wav.data(), sampleRate, quint32(got * 2));
    return wav;
}
