/*
 * Builds the bytes of a compound file in memory around a single stream. The stream is padded and
 * the sectors counted first, then the allocation table and the header are filled, and the pieces
 * are joined last. Sector numbers follow from the order data, directory, FAT, DIFAT, so the
 * computed numbers and the order of joining must change together. Sector 0 is the first data
 * sector, right after the header, which has no number.
 */
#include "journal/CompoundFileWriter.h"

#include <QtEndian>

#include <vector>

namespace {
constexpr int kSector = 512;
constexpr quint32 kEntriesPerSector = kSector / 4;
constexpr quint32 kHeaderDifat = 109;
constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
constexpr qsizetype kMiniCutoff = 4096;

void put16(QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// The name is cut to 31 characters so that its terminating zero still fits the 64-byte field. The
// length at offset 64 counts bytes and includes that zero: 8 characters give (8 + 1) * 2 = 18.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    for (int i = 0; i < name.size() && i < 31; ++i)
        put16(e, i * 2, name[i].unicode());
    put16(e, 64, quint16((qMin<qsizetype>(name.size(), 31) + 1) * 2));
    e[66] = char(type);
    e[67] = 1;   // black
    put32(e, 68, kFree);   // left sibling
    put32(e, 72, kFree);   // right sibling
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

QByteArray emptyEntry()
{
    QByteArray e(128, '\0');
    put32(e, 68, kFree);
    put32(e, 72, kFree);
    put32(e, 76, kFree);
    return e;
}
}

QByteArray CompoundFileWriter::build(const QString &streamName, QByteArray stream)
{
    if (stream.size() < kMiniCutoff)
        stream.append(QByteArray(kMiniCutoff - stream.size(), '\0'));
    // Taken between the two paddings: the recorded size includes the fill up to the cutoff but not
    // the fill to a whole sector. 100 bytes are recorded as 4096, while 5000 stay 5000 and occupy
    // 10 sectors (5120 bytes).
    const quint32 streamSize = quint32(stream.size());
    const quint32 dataSectors = quint32((stream.size() + kSector - 1) / kSector);
    stream.append(QByteArray(qsizetype(dataSectors) * kSector - stream.size(), '\0'));

    // Sectors: data, directory (1), FAT, DIFAT. Grow the FAT until it maps every sector.
    quint32 fatSectors = 1, difatSectors = 0;
    // FAT and DIFAT sectors need FAT entries themselves, so growth can call for more growth. With
    // 127 data sectors the first pass counts 129 and asks for 2 FAT sectors; the second counts
    // 130, which 2 still map, and the loop ends.
    for (;;) {
        const quint32 total = dataSectors + 1 + fatSectors + difatSectors;
        const quint32 neededFat = (total + kEntriesPerSector - 1) / kEntriesPerSector;
        // Rounded up: the header lists 109 FAT sectors, so 110 need (1 + 126) / 127 = 1 DIFAT
        // sector.
        const quint32 neededDifat = neededFat > kHeaderDifat
            ? (neededFat - kHeaderDifat + kEntriesPerSector - 2) / (kEntriesPerSector - 1) : 0;
        if (neededFat <= fatSectors && neededDifat <= difatSectors)
            break;
        fatSectors = qMax(fatSectors, neededFat);
        difatSectors = qMax(difatSectors, neededDifat);
    }
    const quint32 dirSector = dataSectors;
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * kEntriesPerSector, kFree);
    for (quint32 i = 0; i < dataSectors; ++i)
        fat[i] = i + 1 < dataSectors ? i + 1 : kEnd;
    fat[dirSector] = kEnd;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = kFatSect;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifSect;

    QByteArray header(kSector, '\0');
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(header.data(), signature, 8);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, fatSectors);
    put32(header, 48, dirSector);
    put32(header, 56, kMiniCutoff);
    put32(header, 60, kEnd);
    put32(header, 68, difatSectors ? firstDifat : kEnd);
    put32(header, 72, difatSectors);
    for (quint32 i = 0; i < kHeaderDifat; ++i)
        put32(header, 76 + i * 4, i < fatSectors ? firstFat + i : kFree);

    QByteArray out = header + stream;
    // Four 128-byte entries fill the directory sector exactly. The root's child is entry 1, the
    // stream, whose chain starts at sector 0.
    out += directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    out += directoryEntry(streamName, 2, kFree, 0, streamSize);
    out += emptyEntry() + emptyEntry();
    QByteArray fatBytes(qsizetype(fat.size()) * 4, '\0');
    for (size_t i = 0; i < fat.size(); ++i)
        put32(fatBytes, qsizetype(i) * 4, fat[i]);
    out += fatBytes;
    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    for (quint32 d = 0; d < difatSectors; ++d) {
        QByteArray sector(kSector, '\0');
        for (quint32 i = 0; i < kEntriesPerSector - 1; ++i) {
            // Continues where the header's list stops: the second DIFAT sector (d = 1) begins at
            // FAT sector 109 + 127 = 236.
            const quint32 fatIndex = kHeaderDifat + d * (kEntriesPerSector - 1) + i;
            put32(sector, i * 4, fatIndex < fatSectors ? firstFat + fatIndex : kFree);
        }
        put32(sector, kSector - 4, d + 1 < difatSectors ? firstDifat + d + 1 : kEnd);
        out += sector;
    }
    return out;
}
