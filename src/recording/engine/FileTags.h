#pragma once
// What a recording file says of itself, in the forms the containers take: title, date, comment
// and software name as text, the time of day of its first sample, and fixed-width ASCII fields
// for the broadcast WAV chunk. The recorder's name comes from the settings: it is cleaned here
// (one line, printable, bounded) so that no name can break a file. Plain data: built on the UI
// thread, read by the encoder that opens the file.

#include "recording/AudioCtl.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class FileTags {
public:
    // Longest recorder name kept, in characters: after a name of letters, the broadcast chunk's
    // description (256 bytes) still holds the date and the slot.
    static constexpr int MaxNameLength = 128;

    FileTags() = default;   // no metadata: the program's name only
    FileTags(const RecordTags &tags, const QDateTime &firstSample);

    QString title() const;     // "<recorder> <dd/MM/yyyy> <slot>"
    QString date() const;      // "yyyy-MM-dd"
    QString comment() const;   // the program and the time of the first sample
    static QString software();
    QDateTime firstSample() const { return m_firstSample; }   // local time, invalid when unknown
    // Samples at `rate` from local midnight to the first sample.
    quint64 timeReference(int rate) const;

    // `text` as printable ASCII (accents dropped, any other character '?'), at most `size` bytes.
    static QByteArray asciiField(const QString &text, int size);
    // `text` on one line, without control characters, at most `maxLength` characters.
    static QString cleaned(const QString &text, int maxLength);

private:
    QString m_recorder;
    QString m_slot;
    QDateTime m_firstSample;
};
