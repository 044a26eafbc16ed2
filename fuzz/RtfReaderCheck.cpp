#include "ReaderChecks.h"

#include "journal/RtfReader.h"
#include "journal/RtfWriter.h"

namespace {
// Every character and every line of the result stands for at least one byte of the input: a reader
// that makes more out of less loops or grows without bound on a crafted file.
QString boundedResult(const QByteArray &input)
{
    const QList<RichLine> lines = RtfReader::parse(input);
    qsizetype produced = lines.size();
    for (const RichLine &line : lines)
        produced += line.text.size();
    if (produced > input.size() + 1)
        return QStringLiteral("%1 characters and lines from %2 bytes").arg(produced).arg(input.size());
    return QString();
}

// The input's lines as journal lines (no control characters but the tab), coloured by their length.
QList<RichLine> journalLines(const QByteArray &input)
{
    QList<RichLine> lines;
    for (QString text : QString::fromUtf8(input).split(QLatin1Char('\n'))) {
        text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
        lines.append(RichLine{text, quint32(text.size() * 0x10307) & 0xFFFFFF});
    }
    return lines;
}

// A journal file reads back as it was written: each line with its text and its colour.
QString journalReadsBack(const QByteArray &input)
{
    const QList<RichLine> written = journalLines(input);
    const QList<RichLine> read = RtfReader::parse(RtfWriter::document(written));
    for (qsizetype i = 0; i < qMax(written.size(), read.size()); ++i)
        if (written.value(i) != read.value(i))
            return QStringLiteral("journal line %1 written \"%2\" in %3, read \"%4\" in %5")
                .arg(QString::number(i + 1), written.value(i).text, QString::number(written.value(i).color, 16),
                     read.value(i).text, QString::number(read.value(i).color, 16));
    return QString();
}
}

QString ReaderChecks::rtfReader(const QByteArray &input)
{
    const QString unbounded = boundedResult(input);
    return unbounded.isEmpty() ? journalReadsBack(input) : unbounded;
}
