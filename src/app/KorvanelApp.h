/*
 * Holds the program's shared records by value and its subsystems by unique_ptr, and gives access
 * to both by reference. The constructor completes the whole graph, so an accessor can be used as
 * soon as the object exists. Subsystems refer to the records and to one another, which makes the
 * order of the private members part of the design: it settles both what is ready during
 * construction and what is still alive during destruction.
 */
#pragma once
// The composition root: builds the recorders (the start-up gives each its engine from the seams'
// factory), the records, the seams the program chose and every core subsystem, hands each
// subsystem what it uses, and owns them all. It has no behaviour of its own; each test builds a
// fresh one on its own home folder. UI thread.

#include "common/AppPaths.h"
#include "common/AppState.h"
#include "common/MainViewState.h"
#include "common/Types.h"
#include "recording/AudioCtl.h"
#include "recording/Recorders.h"

#include <QStringList>

#include <memory>

// Forward declarations are enough for references and for unique_ptr members. Code that calls a
// subsystem through its accessor includes that subsystem's own header.
class AppLifecycle;
class AudioPlayer;
class Clock;
class ComNetMails;
class CpuLoad;
class CpuUsageReader;
class CrashLeftovers;
class ConfigFileActions;
class DebugTrace;
class DestinationFolder;
class Dialogs;
class DiskSpace;
class DrivesWindowState;
class FaultCounters;
class FinishedFileHook;
class Journal;
class LevelMeter;
class Listening;
class MailTransport;
class MainPresenter;
class OptionsDialog;
class MediaPlayback;
class MonitoringServer;
class Multimedia;
class Programmes;
class Purge;
class RecorderControl;
class RecordingNames;
class SettingsApply;
class SilenceDetection;
class Shell;
class SplashPauses;
class SupervisionTick;
class UserPrefsStore;
class VolumeTable;

// What the program's start chooses: the seams.
struct AppSeams {
    // The pointers are borrowed: the objects behind them must outlive the KorvanelApp, which never
    // deletes them.
    const Clock *clock = nullptr;
    SplashPauses *splashPauses = nullptr;   // the splash screen's pauses at start-up
    Dialogs *dialogs = nullptr;
    Shell *shell = nullptr;
    AudioCtlFactory audioFactory;
    VolumeTable *volumes = nullptr;
    // When this is null, the application stores the address of its own client in its copy of the
    // structure; the caller's structure is left as it was.
    MailTransport *mailTransport = nullptr;   // none: the real SMTP client
    CpuUsageReader *cpuUsage = nullptr;   // none: the machine's /proc/stat
    MediaPlayback *playback = nullptr;    // none: the player opens no file
};

class KorvanelApp {
public:
    // `dataFolder` receives the "Audio" and "Log" folders of a fresh install (empty: the home folder).
    KorvanelApp(const QString &homeDir, const QStringList &arguments, const AppSeams &seams,
                const QString &dataFolder = QString());
    // Defined in the .cpp file, where the subsystems' types are complete. An inline destructor
    // here could not delete the forward-declared types.
    ~KorvanelApp();
    // A copy would leave its subsystems referring to the records of the first object.
    KorvanelApp(const KorvanelApp &) = delete;
    KorvanelApp &operator=(const KorvanelApp &) = delete;

    // Records.
    Recorders &recorders() { return m_recorders; }
    // The settings record itself. prefs() below returns the store built around this record.
    AppSettings &userPrefs() { return m_prefs; }
    FaultStates &faults() { return m_faults; }
    DriveLowLimits &driveLimits() { return m_driveLimits; }
    AppPaths &paths() { return m_paths; }
    AppState &state() { return m_state; }
    // The listening record; the object that acts on it is listening().
    ListeningState &listeningState() { return m_listening; }
    // The state the presenter writes and the monitoring server is also given.
    MainViewState &view() { return m_view; }

    // Seams and subsystems.
    const Clock &clock() const { return *m_seams.clock; }
    // The const on this and the following accessors covers only the pointers held here: the object
    // returned can be changed.
    Dialogs &dialogs() const { return *m_seams.dialogs; }
    Shell &shell() const { return *m_seams.shell; }
    // Each subsystem accessor dereferences its unique_ptr without a test, which holds from the end
    // of the constructor to the start of the destructor.
    Journal &journal() const { return *m_journal; }
    DebugTrace &debug() const { return *m_debug; }
    MainPresenter &presenter() const { return *m_presenter; }
    UserPrefsStore &prefs() const { return *m_prefsStore; }
    SettingsApply &settings() const { return *m_settings; }
    ConfigFileActions &configFiles() const { return *m_configFiles; }
    Multimedia &multimedia() const { return *m_multimedia; }
    Programmes &programmes() const { return *m_programmes; }
    DiskSpace &diskSpace() const { return *m_diskSpace; }
    RecordingNames &names() const { return *m_names; }
    DestinationFolder &destination() const { return *m_destination; }
    Purge &purge() const { return *m_purge; }
    FinishedFileHook &finishedHook() const { return *m_finishedHook; }
    RecorderControl &recorder() const { return *m_recorder; }
    CrashLeftovers &leftovers() const { return *m_leftovers; }
    Listening &listening() const { return *m_listeningControl; }
    FaultCounters &counters() const { return *m_counters; }
    SilenceDetection &silence() const { return *m_silence; }
    CpuLoad &cpu() const { return *m_cpu; }
    LevelMeter &levelMeter() const { return *m_levelMeter; }
    SupervisionTick &tick() const { return *m_tick; }
    AppLifecycle &lifecycle() const { return *m_lifecycle; }
    ComNetMails &mails() const { return *m_mails; }
    OptionsDialog &options() const { return *m_options; }
    DrivesWindowState &drives() const { return *m_drives; }
    AudioPlayer &player() const { return *m_player; }
    MonitoringServer &monitoring() const { return *m_monitoring; }

private:
    void buildSubsystems();

    // Must stay above m_recorders, whose initializer reads the audio factory from it. Members are
    // initialized in the order of their declaration, whatever the order in the initializer list.
    AppSeams m_seams;
    // The records from here to m_view stand above the subsystems so that they are destroyed after
    // them.
    AppSettings m_prefs;
    Recorders m_recorders;
    FaultStates m_faults;
    DriveLowLimits m_driveLimits;
    AppPaths m_paths;
    AppState m_state;
    ListeningState m_listening;
    MainViewState m_view;
    std::unique_ptr<DebugTrace> m_debug;
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<MainPresenter> m_presenter;
    // Empty when the caller supplied a reader. It stands above m_cpu, which uses it, and so is
    // destroyed later.
    std::unique_ptr<CpuUsageReader> m_ownCpuUsage;
    std::unique_ptr<FaultCounters> m_counters;
    std::unique_ptr<SilenceDetection> m_silence;
    std::unique_ptr<UserPrefsStore> m_prefsStore;
    std::unique_ptr<Programmes> m_programmes;
    std::unique_ptr<DiskSpace> m_diskSpace;
    std::unique_ptr<RecordingNames> m_names;
    std::unique_ptr<DestinationFolder> m_destination;
    std::unique_ptr<Purge> m_purge;
    std::unique_ptr<Multimedia> m_multimedia;
    std::unique_ptr<FinishedFileHook> m_finishedHook;
    std::unique_ptr<RecorderControl> m_recorder;
    std::unique_ptr<CrashLeftovers> m_leftovers;
    std::unique_ptr<Listening> m_listeningControl;
    std::unique_ptr<LevelMeter> m_levelMeter;
    std::unique_ptr<CpuLoad> m_cpu;
    std::unique_ptr<SettingsApply> m_settings;
    std::unique_ptr<ConfigFileActions> m_configFiles;
    std::unique_ptr<SupervisionTick> m_tick;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    // Empty when the caller supplied a transport. It stands above m_mails so that the mails never
    // outlive it.
    std::unique_ptr<MailTransport> m_ownMailTransport;
    std::unique_ptr<ComNetMails> m_mails;
    std::unique_ptr<OptionsDialog> m_options;
    std::unique_ptr<DrivesWindowState> m_drives;
    std::unique_ptr<AudioPlayer> m_player;
    // Last member, and the first one the destructor resets.
    std::unique_ptr<MonitoringServer> m_monitoring;
};
