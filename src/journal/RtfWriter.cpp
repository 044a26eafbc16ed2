/*
 * Builds an RTF document from coloured lines: a header with the colour table, one paragraph per
 * line, then the closing brace. The same colour list must serve the header and the paragraphs,
 * because a paragraph names its colour by position in that list.
 */
#include "journal/RtfWriter.h"

#include "journal/Cp1252.h"

QList<quint32> RtfWriter::basePalette()
{
    // Files already written refer to these by position, so changing the order would give lines
    // appended to them the wrong colours.
    return {0x000000, 0xFF0000, 0x008000, 0x800000};
}

QList<quint32> RtfWriter::colorTable(const QList<RichLine> &lines)
{
    QList<quint32> colors = basePalette();
    for (const RichLine &line : lines) {
        if (!colors.contains(line.color))
            colors.append(line.color);
    }
    return colors;
}

QByteArray RtfWriter::header(const QList<quint32> &colors)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset0 MS Sans Serif;}}\r\n{\\colortbl ;";
    for (quint32 c : colors) {
        out += "\\red" + QByteArray::number((c >> 16) & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF)
            + "\\blue" + QByteArray::number(c & 0xFF) + ';';
    }
    out += "}\r\n\\viewkind4\\uc1\\pard\\f0\\fs16\r\n";
    return out;
}

QByteArray RtfWriter::paragraph(const RichLine &line, const QList<quint32> &colors)
{
    // The header opens the table with an empty entry, so positions shift by one: red, at 1 in the
    // palette, is written as \cf2. A missing colour gives -1 + 1 = 0.
    const int index = colors.indexOf(line.color) + 1;   // 0: the reader's default colour
    return "\\cf" + QByteArray::number(index) + ' ' + escapeText(line.text) + "\\par\r\n";
}

QByteArray RtfWriter::footer()
{
    return "}\r\n";
}

QByteArray RtfWriter::document(const QList<RichLine> &lines)
{
    const QList<quint32> colors = colorTable(lines);
    QByteArray out = header(colors);
    for (const RichLine &line : lines)
        out += paragraph(line, colors);
    out += footer();
    return out;
}

QByteArray RtfWriter::escapeText(const QString &text)
{
    static const char kHex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;   // a line holds no other control characters
        } else if (u < 0x80) {
            out += char(u);
        } else if (const int b = Cp1252::fromUnicode(c); b >= 0) {
            out += "\\'";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}
