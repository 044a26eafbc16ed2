#pragma once
// The application object: owns the recorder records, the settings, the global paths and flags, the
// seams chosen at start-up and every core subsystem. Replaces the process globals of a classic
// desktop program, so each test starts from a fresh instance with its own home folder. UI thread.

#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/MainViewState.h"
#include "app/Shell.h"
#include "app/Types.h"
#include "app/Waiter.h"
#include "recording/AudioCtl.h"
#include "storage/VolumeTable.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <memory>

class AppLifecycle;
class DebugTrace;
class DiskSpace;
class Journal;
class Multimedia;
class Programmes;
class Purge;
class RecorderControl;
class SupervisionTick;
class UserPrefsStore;

// What the program's start chooses: the home folder and the seams.
struct AppSeams {
    Clock *clock = nullptr;
    Waiter *waiter = nullptr;
    Dialogs *dialogs = nullptr;
    Shell *shell = nullptr;
    AudioCtlFactory audioFactory;
    VolumeTable *volumes = nullptr;
};

class KorvanelApp : public QObject {
    Q_OBJECT

public:
    KorvanelApp(const QString &homeDir, const QStringList &arguments, const AppSeams &seams,
                QObject *parent = nullptr);
    ~KorvanelApp() override;

    // State shared by every subsystem.
    std::array<TKorvanel, KorvanelCount + 1> Korvanels;   // indexed 1..KorvanelCount
    TUserPrefs UserPrefs;
    TFaults AppFaults;
    TDriveLowLimits DriveLowLimits;   // by mount point
    QString AppPath;          // with a trailing separator
    QString IniFileName;
    QString DebugFileName;
    QString AudioPath;
    QString LogPath;
    QString ConfigFileName;
    QString DataFolder;       // where the "Audio" and "Log" folders of a fresh install go
    bool AppStarting = false;
    bool AppClosing = false;
    QStringList Arguments;

    // Seams and subsystems.
    Clock &clock() const { return *m_seams.clock; }
    Dialogs &dialogs() const { return *m_seams.dialogs; }
    Shell &shell() const { return *m_seams.shell; }
    Journal &journal() const { return *m_journal; }
    DebugTrace &debug() const { return *m_debug; }
    UserPrefsStore &prefs() const { return *m_prefs; }
    Multimedia &multimedia() const { return *m_multimedia; }
    AppLifecycle &lifecycle() const { return *m_lifecycle; }
    Programmes &programmes() const { return *m_programmes; }
    DiskSpace &diskSpace() const { return *m_diskSpace; }
    Purge &purge() const { return *m_purge; }
    RecorderControl &recorder() const { return *m_recorder; }
    SupervisionTick &tick() const { return *m_tick; }
    Waiter &waiter() const { return *m_seams.waiter; }
    VolumeTable &volumes() const { return *m_seams.volumes; }
    const AudioCtlFactory &audioFactory() const { return m_seams.audioFactory; }
    MainViewState &view() { return m_view; }
    AudioCtl *AudioCapture(int idx) const;
    void setAudioCapture(int idx, std::unique_ptr<AudioCtl> engine);

    QDateTime now() const { return m_seams.clock->now(); }
    QString dateTimeText() const;   // short date and long time of the locale
    TDateTime Now() const { return DateTime_FromQt(now()); }
    void Misc_Delay(unsigned ms);

    // Recorder accessors.
    QString Korvanel_GetName(int idx) const;
    void Korvanel_SetName(int idx, const QString &sName);
    bool Korvanels_RecActivated() const;
    bool Korvanels_RecInProgress() const;
    static void Korvanel_ProgListAdvancedClear(TProgListAdvancedArray &pla);

    // Title, version and the exception hook.
    void App_SetPaths();
    void App_SetTitle(const QString &sTitle);
    QString App_GetMainVersion() const;
    void App_OnException(const QString &message);

    // Refresh of the main window's state.
    void Korvanel_GuiReset(int idx);
    void App_GuiRefresh_Korvanel(int idx);
    void App_GuiRefresh_Actions();
    void App_GuiRefresh_MainStatus();
    void App_SetMainStatus(const QString &s);


private:
    AppSeams m_seams;
    MainViewState m_view;
    std::unique_ptr<DebugTrace> m_debug;
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<UserPrefsStore> m_prefs;
    std::unique_ptr<Multimedia> m_multimedia;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<Programmes> m_programmes;
    std::unique_ptr<DiskSpace> m_diskSpace;
    std::unique_ptr<Purge> m_purge;
    std::unique_ptr<RecorderControl> m_recorder;
    std::unique_ptr<SupervisionTick> m_tick;
    std::array<std::unique_ptr<AudioCtl>, KorvanelCount + 1> m_audioCapture;
};
