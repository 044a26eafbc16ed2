#pragma once
// Writes one worksheet of text cells as a binary Excel workbook (.xls): BIFF8 records in a
// compound file, shared strings in UTF-16 (accents and any other character kept), one font per
// row style (bold, colour), column widths. Pure, any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct XlsRowStyle {
    bool bold = false;
    quint32 color = 0x000000;   // mapped to the nearest colour of the default palette
    bool operator==(const XlsRowStyle &) const = default;
};

struct XlsSheet {
    QString name;
    QList<QStringList> rows;          // an empty text leaves a blank cell
    QList<XlsRowStyle> rowStyles;     // one per row; missing ones are plain black
    QList<int> columnWidthsPx;
    QString fontName = QStringLiteral("Tahoma");
    int fontPoints = 8;
};

class XlsWriter {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxTextLength = 32767;

    // The "Workbook" stream (BIFF8 records).
    static QByteArray workbookStream(const XlsSheet &sheet);
    // The whole .xls file.
    static QByteArray file(const XlsSheet &sheet);
    // Replaces `path` atomically; false on any failure (the old file then stays).
    static bool save(const QString &path, const XlsSheet &sheet);
};
