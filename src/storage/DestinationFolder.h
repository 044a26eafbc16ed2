#pragma once
// Where a recorder's new files go. A destination folder that is missing (a disk or a share mounted
// after the program started) or that is a file keeps its place in the settings; meanwhile new files
// go into the audio folder, and the first file after its return goes back to it. The going and the
// return are journaled once each; the check itself is quiet. UI thread.

#include <QString>

class JournalSink;
class RecordingNames;
struct AppPaths;
struct AppSettings;
struct RecorderData;

class DestinationFolder {
public:
    DestinationFolder(const AppSettings &prefs, const AppPaths &paths, RecordingNames &names, JournalSink &journal)
        : m_prefs(prefs), m_paths(paths), m_names(names), m_journal(journal)
    {
    }

    // Looks at the destination folder again and sets where the next file goes.
    void checkDestination(RecorderData &rec);

    static constexpr int CheckSeconds = 5;

private:
    void useFallback(RecorderData &rec);
    void useDestination(RecorderData &rec);

    const AppSettings &m_prefs;
    const AppPaths &m_paths;
    RecordingNames &m_names;
    JournalSink &m_journal;
};
