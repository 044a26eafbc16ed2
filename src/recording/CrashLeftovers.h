#pragma once
// Recordings that a crash or a power cut left under their hour-slot name. At the start that
// follows, each takes the name of its real times (its creation and last write, as when a new
// recording would overwrite it), and one that holds no audio (killed in its first moments: a
// header alone) is removed; the journal says which. A file that spans its whole slot is a finished
// hour and keeps its name. UI thread.

#include <QString>

class JournalSink;
class QDateTime;
class RecordingNames;
class Recorder;
class Recorders;
struct AppSettings;

class CrashLeftovers {
public:
    // A file this big that no decoder reads is kept all the same: it may hold audio another reader
    // recovers. A header alone is far smaller in every format.
    static constexpr qint64 MaxEmptyBytes = 64 * 1024;

    CrashLeftovers(const Recorders &recorders, const AppSettings &prefs, RecordingNames &names, JournalSink &journal)
        : m_recorders(recorders), m_prefs(prefs), m_names(names), m_journal(journal)
    {
    }

    // Every recorder's destination folder.
    void tidyAfterCrash();
    // Started in the first minute of its slot and written up to the first minute of the next hour.
    static bool spansWholeSlot(const QDateTime &created, const QDateTime &lastWritten);

private:
    void tidy(Recorder &rec, const QString &path);
    bool holdsAudio(const QString &path) const;

    const Recorders &m_recorders;
    const AppSettings &m_prefs;
    RecordingNames &m_names;
    JournalSink &m_journal;
};
