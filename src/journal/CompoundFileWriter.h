#pragma once
// Wraps one stream into a compound file (the OLE2 container of .xls files): version 3, 512-byte
// sectors, a FAT with DIFAT sectors when needed, a root entry and the named stream. Streams
// shorter than the 4096-byte cutoff are padded to it, so no mini stream is needed. Pure, any thread.

#include <QByteArray>
#include <QString>

class CompoundFileWriter {
public:
    static QByteArray build(const QString &streamName, QByteArray stream);
};
