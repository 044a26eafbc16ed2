/*
 * Builds a one-sheet .xls workbook in memory and saves it. workbookStream first walks the rows to
 * collect distinct styles, shared strings and cell records, then writes the global records, and
 * last the sheet that uses them. Cells refer to formats and strings by index, and formats to
 * fonts, so the order in which records are written fixes those numbers. The finished stream is
 * wrapped in a compound file, which save writes out.
 */
#include "journal/XlsWriter.h"

#include "common/SaveFileCommit.h"
#include "journal/CompoundFileWriter.h"

#include <QHash>
#include <QtEndian>

namespace {
// The largest body a BIFF8 record may have; sstBodies splits the string table to stay within it.
constexpr qsizetype kMaxRecordData = 8224;

// Little-endian record body builder.
struct Bytes {
    QByteArray b;
    Bytes &u8(quint8 v) { b.append(char(v)); return *this; }
    Bytes &u16(quint16 v) { char t[2]; qToLittleEndian(v, t); b.append(t, 2); return *this; }
    Bytes &u32(quint32 v) { char t[4]; qToLittleEndian(v, t); b.append(t, 4); return *this; }
    Bytes &utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
};

void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    // Each record is its type, the length of its body and the body. The length has 16 bits, so a
    // longer body would be cut short in the header.
    out += Bytes().u16(type).u16(quint16(body.size())).b + body;
}

QByteArray bof(quint16 kind)
{
    return Bytes().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006).b;
}

// The colour index of the default palette nearest to `rgb`.
quint16 paletteIndex(quint32 rgb)
{
    static const quint32 kPalette[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                       0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000,
                                       0x800080, 0x008080, 0xC0C0C0, 0x808080};
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        long d = 0;
        for (int shift : {16, 8, 0}) {
            const long delta = long((rgb >> shift) & 0xFF) - long((kPalette[i] >> shift) & 0xFF);
            d += delta * delta;
        }
        // The distance is the sum of the squared component differences. On a tie the earlier entry
        // stays, because only a smaller distance replaces it.
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Palette numbering starts at 8 here: 0xFE0000 is nearest to red at position 2 and gives 10.
    return quint16(8 + best);
}

QByteArray font(const QString &name, int points, bool bold, quint16 colorIndex)
{
    // The height is stored in twentieths of a point, so 8 points become 160. The name's length
    // goes into one byte, which limits it to 255 characters.
    return Bytes().u16(quint16(points * 20)).u16(bold ? 1 : 0).u16(colorIndex).u16(bold ? 700 : 400).u16(0)
        .u8(0).u8(0).u8(0).u8(0).u8(quint8(name.size())).u8(1).utf16(name).b;
}

QByteArray xf(quint16 fontIndex, bool style)
{
    return Bytes().u16(fontIndex).u16(0).u16(style ? 0xFFF5 : 0x0001).u8(0x20).u8(0).u8(0)
        .u8(style ? 0x00 : 0xF8).u32(0).u32(0).u16(0x20C0).b;
}

// The shared string table as SST and CONTINUE bodies; a string split across records repeats its
// option byte at the start of the continuation.
QList<QByteArray> sstBodies(const QStringList &strings, quint32 total)
{
    QList<QByteArray> bodies;
    QByteArray cur = Bytes().u32(total).u32(quint32(strings.size())).b;
    for (const QString &s : strings) {
        // The three bytes of length and option must stay together with the first character, so a
        // record without room for them is closed first.
        if (cur.size() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecordData) {
            bodies.append(cur);
            cur.clear();
        }
        cur += Bytes().u16(quint16(s.size())).u8(1).b;
        qsizetype done = 0;
        while (done < s.size()) {
            // Whole UTF-16 units only, so an odd byte at the end stays unused. As the first
            // string, 5000 characters split into 4106 here, (8224 - 8 - 3) / 2, and 894 in the
            // continuation.
            const qsizetype room = (kMaxRecordData - cur.size()) / 2;
            if (room == 0) {
                bodies.append(cur);
                cur = QByteArray(1, char(1));
                continue;
            }
            const qsizetype take = qMin(room, s.size() - done);
            cur += Bytes().utf16(s.mid(done, take)).b;
            done += take;
        }
    }
    bodies.append(cur);
    return bodies;
}
}

QByteArray XlsWriter::workbookStream(const XlsSheet &sheet)
{
    const int rowCount = int(qMin<qsizetype>(sheet.rows.size(), kMaxRows));
    int columnCount = 0;
    QList<XlsRowStyle> styles;              // distinct styles, in order of first use
    QList<int> rowStyleIndex;
    for (int r = 0; r < rowCount; ++r) {
        columnCount = qMax(columnCount, int(qMin<qsizetype>(sheet.rows[r].size(), kMaxColumns)));
        // Rows without a style of their own share the default one.
        const XlsRowStyle style = r < sheet.rowStyles.size() ? sheet.rowStyles[r] : XlsRowStyle{};
        if (!styles.contains(style))
            styles.append(style);
        rowStyleIndex.append(int(styles.indexOf(style)));
    }

    // Shared strings and the cells that use them.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 labelCount = 0;
    QByteArray cells;
    for (int r = 0; r < rowCount; ++r) {
        // Formats 0 to 15 are written below before the row styles, so the style at position 0 has
        // format 16.
        const quint16 xfIndex = quint16(16 + rowStyleIndex[r]);
        const QStringList &row = sheet.rows[r];
        for (int c = 0; c < columnCount; ++c) {
            const QString text = c < row.size() ? row[c].left(kMaxTextLength) : QString();
            if (text.isEmpty()) {
                // Short rows are filled up to the widest one with blank cells, which still carry
                // the row's format.
                record(cells, 0x0201, Bytes().u16(quint16(r)).u16(quint16(c)).u16(xfIndex).b);
                continue;
            }
            auto it = stringIndex.constFind(text);
            if (it == stringIndex.constEnd()) {
                it = stringIndex.insert(text, quint32(strings.size()));
                strings.append(text);
            }
            // Counts uses, not strings: the same text in three cells adds 3 here and one entry to
            // the table. The string table stores both numbers.
            ++labelCount;
            record(cells, 0x00FD, Bytes().u16(quint16(r)).u16(quint16(c)).u16(xfIndex).u32(it.value()).b);
        }
    }

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    record(globals, 0x0042, Bytes().u16(1200).b);   // CODEPAGE: UTF-16
    record(globals, 0x003D, Bytes().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1)
                                .u16(0x0258).b);
    for (int i = 0; i < 4; ++i)   // fonts 0-3; index 4 does not exist in BIFF
        record(globals, 0x0031, font(sheet.fontName, sheet.fontPoints, false, 0x7FFF));
    for (const XlsRowStyle &style : styles)
        record(globals, 0x0031, font(sheet.fontName, sheet.fontPoints, style.bold, paletteIndex(style.color)));
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, xf(0, true));
    record(globals, 0x00E0, xf(0, false));
    // Font numbers jump from 3 to 5, so the first style font, the fifth one written, is number 5.
    // This loop must follow the order of the font loop above.
    for (int i = 0; i < styles.size(); ++i)
        record(globals, 0x00E0, xf(quint16(5 + i), false));
    record(globals, 0x0293, Bytes().u16(0x8000).u8(0).u8(0xFF).b);   // STYLE "Normal"
    // Points past the four header bytes of the next record to its first field, the position of the
    // sheet. It has to be taken before that record is added.
    const qsizetype sheetOffsetAt = globals.size() + 4;
    record(globals, 0x0085, Bytes().u32(0).u16(0).u8(quint8(sheet.name.size())).u8(1).utf16(sheet.name).b);
    const QList<QByteArray> sst = sstBodies(strings, labelCount);
    for (int i = 0; i < sst.size(); ++i)
        record(globals, i == 0 ? 0x00FC : 0x003C, sst[i]);
    record(globals, 0x000A, QByteArray());
    // The sheet starts right where the globals end, so its position is known only now. A global
    // record added after this line would make it wrong.
    qToLittleEndian(quint32(globals.size()), globals.data() + sheetOffsetAt);

    QByteArray ws;
    record(ws, 0x0809, bof(0x0010));
    for (int c = 0; c < sheet.columnWidthsPx.size() && c < kMaxColumns; ++c) {
        // Converts pixels to 1/256 of a character width, at 7 pixels per character: 70 pixels give
        // 2560. The bounds keep the result within the 16-bit field.
        const quint16 width = quint16(qBound(0, sheet.columnWidthsPx[c] * 256 / 7, 65535));
        record(ws, 0x007D, Bytes().u16(quint16(c)).u16(quint16(c)).u16(width).u16(15).u16(0).u16(0).b);
    }
    // The row and column ends are one past the last used index, which equals the counts because
    // both start at 0.
    record(ws, 0x0200, Bytes().u32(0).u32(quint32(rowCount)).u16(0).u16(quint16(columnCount)).u16(0).b);
    ws += cells;
    record(ws, 0x023E, Bytes().u16(0x06B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0).b);
    record(ws, 0x000A, QByteArray());
    return globals + ws;
}

QByteArray XlsWriter::file(const XlsSheet &sheet)
{
    return CompoundFileWriter::build(QStringLiteral("Workbook"), workbookStream(sheet));
}

bool XlsWriter::save(const QString &path, const XlsSheet &sheet)
{
    // QSaveFile writes to a temporary file, so an existing workbook keeps its content until the
    // commit, whose result is returned.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(file(sheet));
    return commitWhole(out);
}
