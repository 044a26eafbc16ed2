#pragma once
// What the main window, its recorder panel and its actions work with: the view state they render
// and the core operations the operator's events call. Every member is owned by the program's
// composition root. UI thread.

class AppLifecycle;
class AudioPlayer;
class Clock;
class ComNetMails;
class CpuLoad;
class FaultCounters;
class ConfigFileActions;
class Dialogs;
class DiskSpace;
class DrivesWindowState;
class Listening;
class MainViewState;
class Multimedia;
class OptionsDialog;
class RecorderControl;
class Recorders;
class RecordingNames;
class Shell;
struct AppPaths;

struct MainWindowParts {
    MainViewState &view;
    Recorders &recorders;
    const AppPaths &paths;
    const Clock &clock;
    Dialogs &dialogs;
    Shell &shell;
    RecorderControl &recorder;
    Multimedia &multimedia;
    RecordingNames &names;
    DiskSpace &diskSpace;
    Listening &listening;
    ConfigFileActions &configFiles;
    AppLifecycle &lifecycle;
    FaultCounters &counters;
    CpuLoad &cpu;
    ComNetMails &mails;
    OptionsDialog &options;
    DrivesWindowState &drives;
    AudioPlayer &player;
};
