#include "player/playback/VoxWavImage.h"

#include <QFile>
#include <QtEndian>

#include <sndfile.h>

#include <vector>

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

QByteArray VoxWavImage::fromFile(const QString &voxFile, int sampleRate)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM;
    SNDFILE *file = sf_open(QFile::encodeName(voxFile).constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<short> samples;
    short block[8192];
    sf_count_t got = 0;
    while ((got = sf_read_short(file, block, sf_count_t(std::size(block)))) > 0)
        samples.insert(samples.end(), block, block + got);
    sf_close(file);
    // An hour at 8000 Hz is 57.6 MB of PCM; the RIFF size field caps an image at 4 GB anyway.
    const qsizetype dataBytes = qsizetype(samples.size()) * 2;
    if (dataBytes == 0 || dataBytes > 0x7FFFFFFF - kHeaderBytes)
        return {};
    QByteArray wav(kHeaderBytes + dataBytes, Qt::Uninitialized);
    writeHeader(wav.data(), sampleRate, quint32(dataBytes));
    char *out = wav.data() + kHeaderBytes;
    for (short s : samples) {
        qToLittleEndian<qint16>(s, out);
        out += 2;
    }
    return wav;
}
