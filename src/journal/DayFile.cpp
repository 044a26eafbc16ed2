/*
 * Keeps a journal file on disk equal to a list of lines, by a whole rewrite or by overwriting the
 * closing text with one more paragraph. The path, size and colour table remembered from the last
 * write decide whether the short way is possible; where they do not match, the file itself is
 * examined, and a whole save is the fallback.
 */
#include "journal/DayFile.h"

#include "common/SaveFileCommit.h"
#include "journal/RtfWriter.h"

#include <QFile>
#include <QFileInfo>

bool DayFile::save(const QString &path, const QList<RichLine> &lines)
{
    const QByteArray doc = RtfWriter::document(lines);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(doc) != doc.size() || !commitWhole(out)) {
        // Forgetting the path makes the next append examine the file before extending it.
        m_path.clear();
        return false;
    }
    m_path = path;
    m_size = doc.size();
    m_colors = RtfWriter::colorTable(lines);
    return true;
}

bool DayFile::append(const QString &path, const RichLine &line, const QList<RichLine> &all)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = file.size();
    if ((path != m_path || size != m_size) && !extendable(path, size)) {
        file.close();
        return save(path, all);
    }
    // A paragraph refers to its colour through the table in the file's header, so a new colour
    // needs a whole rewrite.
    if (!m_colors.contains(line.color)) {
        file.close();
        return save(path, all);
    }
    const QByteArray footer = RtfWriter::footer();
    const QByteArray tail = RtfWriter::paragraph(line, m_colors) + footer;
    // The closing brace must still be where we left it.
    if (!file.seek(size - footer.size()) || file.read(footer.size()) != footer) {
        file.close();
        return save(path, all);
    }
    // The check moved the file position, so seek back. The new paragraph covers the old footer and
    // brings its own: 1000 bytes with a 5-byte footer and a 65-byte tail become 1060.
    if (!file.seek(size - footer.size()) || file.write(tail) != tail.size() || !file.flush()) {
        m_path.clear();
        return false;
    }
    file.close();
    m_path = path;
    m_size = size - footer.size() + tail.size();
    return true;
}

// A file we wrote before (this run or an earlier one): our header with the journal's colours first,
// and our closing text at the end.
bool DayFile::extendable(const QString &path, qint64 size)
{
    const QList<quint32> base = RtfWriter::basePalette();
    const QByteArray header = RtfWriter::header(base);
    const QByteArray prefix = header.left(header.indexOf("}\r\n\\viewkind4"));
    const QByteArray footer = RtfWriter::footer();
    QFile file(path);
    if (size < prefix.size() + footer.size() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.read(prefix.size()) != prefix || !file.seek(size - footer.size()) || file.read(footer.size()) != footer)
        return false;
    m_path = path;
    m_size = size;
    // The prefix proves the base colours alone; a line in another colour then leads to a rewrite.
    m_colors = base;
    return true;
}

int DayFile::creationMonth(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime born = info.birthTime();
    return (born.isValid() ? born : info.metadataChangeTime()).date().month();
}
