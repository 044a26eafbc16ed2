#pragma once
// Today's journal file on disk. A full save replaces the file atomically; a single line is written
// in place of the file's closing brace (one short write, whatever the file's length), so every
// journaled line is on disk at once and a killed program loses none. A file changed behind our back
// is rewritten whole from the lines in memory. UI thread.

#include "journal/RichLine.h"

#include <QList>
#include <QString>

class DayFile {
public:
    // Writes `lines` as a whole RTF document replacing `path`; false (old file kept) on failure.
    bool save(const QString &path, const QList<RichLine> &lines);
    // Adds `line` at the end of the existing file `path`; `all` (which ends with `line`) is written
    // whole when the file is not one we can extend. Does nothing when the file does not exist.
    bool append(const QString &path, const RichLine &line, const QList<RichLine> &all);

    // Month (1-12) of the file's creation: its birth time, else its last status change.
    static int creationMonth(const QString &path);

private:
    bool extendable(const QString &path, qint64 size);

    QString m_path;            // the file of the last write and its size after it
    qint64 m_size = -1;
    QList<quint32> m_colors;   // its colour table
};
