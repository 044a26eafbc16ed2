#pragma once
// The program's start and end: the order in which folders, settings, the capture engine, the level
// meter and the recorder come to life, with the splash reporting progress, and what is asked,
// saved and marked when the operator closes the main window. UI thread.

#include <QString>

class Clock;
class ComNetMails;
class CrashLeftovers;
class DebugTrace;
class Dialogs;
class FaultCounters;
class FinishedFileHook;
class Journal;
class LevelMeter;
class Multimedia;
class Recorder;
class RecorderControl;
class Recorders;
class SettingsApply;
class Shell;
class SplashPauses;
class UserPrefsStore;
class ViewRefresh;
struct AppPaths;
struct AppState;
struct AppSettings;
struct WindowPlacement;

class AppLifecycle {
public:
    struct Parts {
        AppState &state;
        AppPaths &paths;
        AppSettings &prefs;
        Recorders &recorders;
        FaultCounters &counters;
        const Clock &clock;
        SplashPauses &splashPauses;
        Shell &shell;
        Dialogs &dialogs;
        Journal &journal;
        DebugTrace &debug;
        UserPrefsStore &prefsStore;
        SettingsApply &settings;
        Multimedia &multimedia;
        RecorderControl &recorder;
        LevelMeter &levelMeter;
        ComNetMails &mails;
        ViewRefresh &view;
        FinishedFileHook &finishedHook;
        CrashLeftovers &leftovers;
    };

    explicit AppLifecycle(const Parts &parts) : m(parts) {}

    // The start-up sequence up to the message loop. Returns 0, or the exit code of a start-up
    // that cannot go on (the capture engine could not be created).
    int start();
    void initialise();
    void initFolders();
    void createRecorders();
    void resetView(Recorder &rec);
    void placeWindows();

    // The close request. `interactive` is False for a request nobody can answer (a signal, the
    // desktop logging out): its question then counts as Yes. True when the close may proceed.
    // A request while starting is held (nothing is saved before the settings are loaded) and
    // must be made again once start has returned: see closeHeld.
    bool requestClose(bool interactive = true);
    bool closeHeld() const { return m_closeHeld; }
    bool confirmClose(bool interactive);
    // The main window closes: the window placements and the journal pane's height are saved.
    void saveWindowPlacements(const WindowPlacement &mainPlacement, const WindowPlacement &logPlacement,
                              int logPaneHeight);

    void resetAllFaults();
    // Any exception that reached the event loop.
    void reportException(const QString &message);

private:
    void createEngine(Recorder &rec);
    void initRecorderDefaults(Recorder &rec);
    QString dateTimeText() const;

    Parts m;
    bool m_closeHeld = false;
};
