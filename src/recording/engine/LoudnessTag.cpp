/*
 * Swaps the placeholder text in a closed file for the measured figures, working on a copy of the
 * file's first bytes. Placeholder and figures go through the same padding, so the swap shifts no
 * byte and an index in the copy is also an offset in the file. Plain files get just the value's
 * bytes written back; an Ogg file gets the whole page, since its checksum changes too.
 */
#include "recording/engine/LoudnessTag.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <cmath>

namespace {
constexpr int Width = 64;
constexpr qint64 HeadBytes = 256 * 1024;   // where the metadata of every container stands

// The last argument also cuts longer text, so the result is exactly 64 bytes: a 52-character set
// of figures gets 12 spaces.
QByteArray padded(QByteArray text)
{
    return text.leftJustified(Width, ' ', true);
}

// One decimal; infinities and NaN both come out as "-inf".
QByteArray number(double value)
{
    return std::isfinite(value) ? QByteArray::number(value, 'f', 1) : QByteArray("-inf");
}

QByteArray utf16(const QByteArray &ascii)
{
    QByteArray out;
    for (char c : ascii)
        out.append(c).append('\0');
    return out;
}

// Ogg's page checksum: CRC-32, polynomial 0x04c11db7, not reflected, no final inversion, computed
// with the checksum field set to zero.
quint32 oggCrc(const QByteArray &page)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            // The byte enters at the top of the register and is shifted out bit by bit: entry 1
            // ends as 0x04c11db7.
            quint32 r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = r & 0x80000000u ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    quint32 crc = 0;
    for (char c : page)
        crc = (crc << 8) ^ table[((crc >> 24) ^ quint8(c)) & 0xff];
    return crc;
}

// The Ogg page of `head` that holds the byte at `at`: its start and length, or -1.
std::pair<qsizetype, qsizetype> oggPageAround(const QByteArray &head, qsizetype at)
{
    for (qsizetype start = head.lastIndexOf("OggS", at); start >= 0; start = head.lastIndexOf("OggS", start - 1)) {
        if (start + 27 > head.size())
            continue;
        const int segments = quint8(head[start + 26]);
        if (start + 27 + segments > head.size())
            continue;
        // A page is 27 fixed bytes, the segment table, then the segments: one segment of 30 bytes
        // gives 27 + 1 + 30 = 58. It must lie wholly in `head`, as the checksum covers all of it.
        qsizetype length = 27 + segments;
        for (int s = 0; s < segments; ++s)
            length += quint8(head[start + 27 + s]);
        if (start + length > at && start + length <= head.size())
            return {start, length};
        return {-1, 0};
    }
    return {-1, 0};
}

void refreshOggChecksum(QByteArray &head, qsizetype at)
{
    const auto [start, length] = oggPageAround(head, at);
    if (start < 0)
        return;
    QByteArray page = head.mid(start, length);
    // The checksum field takes bytes 22 to 25 of the page.
    page.replace(22, 4, QByteArray(4, '\0'));
    char crc[4];
    qToLittleEndian<quint32>(oggCrc(page), crc);
    head.replace(start + 22, 4, QByteArray(crc, 4));
}
}

QByteArray LoudnessTag::placeholder()
{
    return padded("non mesuree (fichier interrompu)");
}

QByteArray LoudnessTag::value(const FileLoudness &l)
{
    return padded("I=" + number(l.integrated) + " LUFS LRA=" + number(l.range) + " LU TP=" + number(l.truePeak)
                  + " dBTP M=" + number(l.maxMomentary) + " S=" + number(l.maxShortTerm));
}

bool LoudnessTag::write(const QString &path, const FileLoudness &loudness)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray head = file.read(HeadBytes);
    const bool ogg = head.startsWith("OggS");
    // The two forms can't be confused: the wide one has a zero after each character.
    for (const bool wide : {false, true}) {
        const QByteArray from = wide ? utf16(placeholder()) : placeholder();
        const qsizetype at = head.indexOf(from);
        if (at < 0)
            continue;
        const QByteArray to = wide ? utf16(value(loudness)) : value(loudness);
        head.replace(at, to.size(), to);
        qsizetype first = at, last = at + to.size();
        if (ogg) {
            const auto [start, length] = oggPageAround(head, at);
            refreshOggChecksum(head, at);
            first = start >= 0 ? start : at;
            last = start >= 0 ? start + length : last;
        }
        return file.seek(first) && file.write(head.mid(first, last - first)) == last - first && file.flush();
    }
    return false;
}
