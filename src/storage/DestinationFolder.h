#pragma once
// Where a recorder's new files go. A destination folder that is missing (a disk or a share mounted
// after the program started) or that is a file keeps its place in the settings; meanwhile new files
// go into the audio folder, and the first file after its return goes back to it. The going and the
// return are journaled once each; the check itself is quiet. UI thread.

#include <QString>

class JournalSink;
class Recorders;
class RecordingNames;
struct AppPaths;

class DestinationFolder {
public:
    DestinationFolder(Recorders &recorders, const AppPaths &paths, RecordingNames &names, JournalSink &journal)
        : m_recorders(recorders), m_paths(paths), m_names(names), m_journal(journal)
    {
    }

    // Looks at the destination folder again and sets where the next file goes.
    void checkDestination(int idx);

    static constexpr int CheckSeconds = 5;

private:
    void useFallback(int idx);
    void useDestination(int idx);

    Recorders &m_recorders;
    const AppPaths &m_paths;
    RecordingNames &m_names;
    JournalSink &m_journal;
};
