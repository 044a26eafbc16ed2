#pragma once
// The recordings browser: the recorder tab, the 31-day grid lit by a full search of the recorder's
// destination folder and its subfolders, the slot chosen in the grid with its period label, the
// file list of a search and the file chosen in it, which the transport (PlayerTransport) loads from
// where the search found it. What the window shows is `view()`, announced by `changed`; the window
// calls these operations for the operator's events. UI thread.

#include "player/FileSearch.h"
#include "player/PlayerGrid.h"
#include "player/PlayerTransport.h"

#include <QObject>
#include <QStringList>

#include <vector>

class Clock;
class JournalSink;
class MediaPlayback;
struct RecorderData;
class Shell;
struct AppState;
struct AppSettings;

struct AudioPlayerView {
    QString caption = QStringLiteral("Enregistrements audio effectués");
    QStringList tabs{QStringLiteral("Enregistreur")};
    int tabIndex = 0;
    QString korvanelName;     // lblKorvanelName
    QString periodRange;      // lblPeriodRange, HTML
    QString listTitle;        // lblLstFiles
    QStringList files;        // lstFiles: names without folder
    int fileIndex = -1;
    PlayerGrid grid;
    int selectedColumn = 1;
    int selectedRow = 1;
    bool operator==(const AudioPlayerView &) const = default;
};

class AudioPlayer : public QObject {
    Q_OBJECT

public:
    struct Parts {
        std::vector<RecorderData *> recorders;   // at least one
        const AppSettings &prefs;
        const AppState &state;
        const Clock &clock;
        JournalSink &journal;
        Shell &shell;
        MediaPlayback *playback;   // none: no file can be opened
    };

    explicit AudioPlayer(const Parts &parts);

    const AudioPlayerView &view() const { return m_view; }
    PlayerTransport &transport() { return m_transport; }
    // The recorder of the selected tab.
    const RecorderData &recorder() const { return *m_rec; }
    // Full names of the listed files, in list order.
    QStringList filePaths() const;

    // The main window's action: shows the window and searches every file of the recorder.
    void openPlayer();
    QString namePrefix();
    void searchFiles(bool all);
    void refreshGrid();
    // A recording of the recorder has started, or has ended and has its final name.
    void recordingStarted(const RecorderData &rec);
    void recordingStopped(const RecorderData &rec, const QString &recordedAs, const QString &finalName);
    // The window is shown: the browser follows the recorder's files.
    void setShown(bool shown);

    // Operator events: a recorder tab, a grid cell, a list entry, Previous and Next.
    void selectRecorder(int tab);
    void selectSlot(int col, int row);
    void selectFile(int index);
    void previousFile();
    void nextFile();

signals:
    void changed();

private:
    struct FoundFile {
        QString name;
        QString path;
    };

    void showRecorder(const RecorderData &rec);
    void showSelection();
    void collectFiles(bool all);
    void followFiles(const RecorderData &rec, const QString &renamedFrom = {}, const QString &renamedTo = {});
    QString selectedPath() const;
    void addFoundFile(const QString &file);
    void loadSelectedFile();
    QDate today() const;
    void publish();

    Parts m;
    PlayerTransport m_transport;
    FileSearch m_search;
    AudioPlayerView m_view;
    AudioPlayerView m_published;
    QList<FoundFile> m_found;
    const RecorderData *m_rec;
    int m_day = 0;
    int m_hourStart = 0;
    int m_hourStop = 1;
    bool m_searchAll = false;
    bool m_shown = false;
    bool m_following = false;   // a search that follows the recordings, not the operator's
};
