/*
 * Patches five loudness figures into an existing WAV file without moving any other byte. The write
 * function walks the RIFF chunks through bextData to find where the broadcast data starts, turns
 * the figures into 16-bit hundredths through encode, then overwrites them at fixed offsets.
 * Nothing is written unless a large enough chunk is found.
 */
#include "recording/engine/BextLoudness.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr qint64 FixedPartSize = 602;      // the chunk up to its coding history
constexpr qint64 VersionOffset = 346;      // after the description, originator, reference, date, time, time reference
constexpr qint64 LoudnessOffset = 412;     // after the version and the UMID
constexpr int ChunksLooked = 64;

int16_t hundredths(double value)
{
    if (!std::isfinite(value))
        return 0x7FFF;
    // The upper bound stops one short of 32767, which is 0x7FFF and means unknown: -23.04 gives
    // -2304, 400 gives 32766.
    return int16_t(std::clamp(std::lround(value * 100), -32767L, 32766L));
}

// Where the broadcast chunk's data starts, or -1.
qint64 bextData(QFile &file)
{
    char header[12];
    if (file.read(header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return -1;
    qint64 at = 12;
    for (int i = 0; i < ChunksLooked && file.seek(at); ++i) {
        char chunk[8];
        if (file.read(chunk, 8) != 8)
            return -1;
        const qint64 size = qFromLittleEndian<quint32>(chunk + 4);
        if (std::memcmp(chunk, "bext", 4) == 0)
            return size >= FixedPartSize ? at + 8 : -1;
        // RIFF pads odd chunks with a byte that size leaves out: 603 bytes of data advance at by 8
        // + 603 + 1 = 612.
        at += 8 + size + (size & 1);
    }
    return -1;
}
}

std::array<int16_t, 5> BextLoudness::encode(const FileLoudness &l)
{
    return {hundredths(l.integrated), hundredths(l.range), hundredths(l.truePeak), hundredths(l.maxMomentary),
            hundredths(l.maxShortTerm)};
}

bool BextLoudness::write(const QString &path, const FileLoudness &loudness)
{
    QFile file(path);
    // ReadWrite does not truncate, so the audio stays in place.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 data = bextData(file);
    if (data < 0)
        return false;
    char version[2];
    qToLittleEndian<quint16>(2, version);
    char figures[10];
    const std::array<int16_t, 5> values = encode(loudness);
    for (size_t i = 0; i < values.size(); ++i)
        qToLittleEndian<qint16>(values[i], figures + 2 * i);
    return file.seek(data + VersionOffset) && file.write(version, 2) == 2 && file.seek(data + LoudnessOffset)
           && file.write(figures, 10) == 10 && file.flush();
}
