#pragma once
// Writes journal lines as Rich Text Format: one paragraph per line in its colour, font
// "MS Sans Serif" 8 pt, a colour table that always starts with the journal's own colours so a
// line of any journal type can be appended to a written file without rewriting it. Pure, any thread.

#include "journal/RichLine.h"

#include <QByteArray>
#include <QList>

class RtfWriter {
public:
    // The journal's colours (black, red, green, maroon), first in every colour table.
    static QList<quint32> basePalette();
    // The base palette followed by the other colours of `lines`, in order of first use.
    static QList<quint32> colorTable(const QList<RichLine> &lines);

    static QByteArray header(const QList<quint32> &colors);
    // One paragraph; its colour must be in `colors` (else the default colour is used).
    static QByteArray paragraph(const RichLine &line, const QList<quint32> &colors);
    // What closes a document; a paragraph is appended by writing it in place of this text.
    static QByteArray footer();
    static QByteArray document(const QList<RichLine> &lines);

    // Text as RTF: specials escaped, cp1252 characters as \'hh, others as \uN?.
    static QByteArray escapeText(const QString &text);
};
