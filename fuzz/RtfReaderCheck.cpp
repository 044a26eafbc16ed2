#include "ReaderChecks.h"

#include "journal/RtfReader.h"

// Every character and every line of the result stands for at least one byte of the input: a reader
// that makes more out of less loops or grows without bound on a crafted file.
QString ReaderChecks::rtfReader(const QByteArray &input)
{
    const QList<RichLine> lines = RtfReader::parse(input);
    qsizetype produced = lines.size();
    for (const RichLine &line : lines)
        produced += line.text.size();
    if (produced > input.size() + 1)
        return QStringLiteral("%1 characters and lines from %2 bytes").arg(produced).arg(input.size());
    return QString();
}
