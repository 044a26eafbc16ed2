/*
 * Turns a home folder and a set of seams into a running object graph. The constructor reads the
 * recorder count from the settings file and fixes the paths, then buildSubsystems creates the
 * parts so that each one receives only objects that already exist. Links that run the other way,
 * from the journal to the mails, from the recorder control to the player and from the settings to
 * the monitoring server, are callbacks set once the later part is there. These callbacks hold raw
 * pointers, so the destructor clears those of the journal and the recorder control before the
 * members go.
 */
#include "app/KorvanelApp.h"

#include "alerts/ComNetMails.h"
#include "alerts/CurlMailTransport.h"
#include "app/AppLifecycle.h"
#include "app/ConfigFileActions.h"
#include "app/DrivesWindowState.h"
#include "app/MainPresenter.h"
#include "app/OptionsDialog.h"
#include "app/SettingsApply.h"
#include "journal/DebugTrace.h"
#include "journal/Journal.h"
#include "monitoring/MonitoringServer.h"
#include "player/AudioPlayer.h"
#include "prefs/UserPrefsStore.h"
#include "recording/CrashLeftovers.h"
#include "recording/Multimedia.h"
#include "recording/RecorderControl.h"
#include "scheduling/Programmes.h"
#include "storage/DestinationFolder.h"
#include "storage/DiskSpace.h"
#include "storage/FinishedFileHook.h"
#include "storage/Purge.h"
#include "storage/RecordingNames.h"
#include "supervision/CpuLoad.h"
#include "supervision/FaultCounters.h"
#include "supervision/LevelMeter.h"
#include "supervision/ProcStatCpuUsage.h"
#include "supervision/SilenceDetection.h"
#include "supervision/Listening.h"
#include "supervision/SupervisionTick.h"

#include <QDir>

// The recorders are built in the initializer list, before the body has filled m_paths, so the
// settings file's path is worked out here with the same expression the body uses for AppPath. The
// two must stay the same, or the count would come from another folder's file.
KorvanelApp::KorvanelApp(const QString &homeDir, const QStringList &arguments, const AppSeams &seams,
                         const QString &dataFolder)
    : m_seams(seams),
      m_recorders(UserPrefsStore::recorderCountIn(AppPaths::iniFileIn(QDir(homeDir).absolutePath() + QDir::separator())),
                  m_seams.audioFactory)
{
    // AppPath ends with a separator because file names are appended to it directly: the home
    // "/srv/k" gives "/srv/k/", and the hook below gets "/srv/k/Korvanel.pending". A relative home
    // folder is made absolute against the current directory.
    m_paths.AppPath = QDir(homeDir).absolutePath() + QDir::separator();
    // A given data folder is stored as it comes, without being made absolute or given a separator.
    m_paths.DataFolder = dataFolder.isEmpty() ? m_paths.AppPath : dataFolder;
    m_state.Arguments = arguments;
    // Comes last because subsystems take their paths from m_paths while they are built.
    buildSubsystems();
}

// Members are destroyed in reverse order of declaration, so the mails and the player go before the
// journal and the recorder control that call them. Emptying the callbacks first keeps a line
// journaled or a recording stopped during the teardown from reaching a destroyed object.
KorvanelApp::~KorvanelApp()
{
    m_monitoring.reset();   // no client reads the records while they go
    m_journal->sendMailAlert = nullptr;   // the mail alerts go first
    m_recorder->onRecordingStarted = nullptr;   // and the player
    m_recorder->onRecordingStopped = nullptr;
}

// In dependency order: each part is built from the recorders, the records, the seams and the parts
// before it.
void KorvanelApp::buildSubsystems()
{
    // These five seams are dereferenced without a test, so the caller must set them. The mail
    // transport, the CPU reader and the playback may stay null.
    const Clock &clock = *m_seams.clock;
    SplashPauses &splashPauses = *m_seams.splashPauses;
    Dialogs &dialogs = *m_seams.dialogs;
    Shell &shell = *m_seams.shell;
    VolumeTable &volumes = *m_seams.volumes;

    m_debug = std::make_unique<DebugTrace>(dialogs);
    m_journal = std::make_unique<Journal>(clock, m_paths, m_prefs, dialogs);
    // The view needs its panels before the presenter works on it, since the presenter reaches a
    // recorder's panel by its number minus one.
    m_view.setRecorderCount(m_recorders.count());
    m_presenter = std::make_unique<MainPresenter>(m_view, m_recorders, m_prefs, m_faults, m_listening, clock);
    MainPresenter &view = *m_presenter;
    m_counters = std::make_unique<FaultCounters>(m_recorders, m_faults, view);
    m_silence = std::make_unique<SilenceDetection>(m_prefs, clock, *m_journal, *m_counters);
    m_prefsStore = std::make_unique<UserPrefsStore>(m_prefs, m_recorders.data(), m_driveLimits, m_paths, volumes,
                                                    *m_journal, *m_debug);
    m_programmes = std::make_unique<Programmes>(m_prefs, clock, *m_journal, m_paths.AppPath);
    // The programmes are built after the presenter, so they are handed over by a setter. Until
    // then the presenter shows an advanced programme without its dated slots.
    m_presenter->setProgrammes(m_programmes.get());
    m_diskSpace = std::make_unique<DiskSpace>(m_prefs, volumes, *m_journal, view);
    m_names = std::make_unique<RecordingNames>(m_prefs, clock, volumes, *m_journal, dialogs, *m_diskSpace);
    m_destination = std::make_unique<DestinationFolder>(m_prefs, m_paths, *m_names, *m_journal);
    m_purge = std::make_unique<Purge>(m_recorders.data(), m_prefs, clock, *m_journal);
    m_multimedia = std::make_unique<Multimedia>(m_recorders, m_prefs, m_state, shell, splashPauses, *m_journal,
                                                *m_debug, view);
    m_finishedHook = std::make_unique<FinishedFileHook>(m_prefs, m_recorders.data(), *m_journal,
                                                        m_paths.AppPath + QStringLiteral("Korvanel.pending"));
    // The Parts structures are filled by position: the items must follow the order of the fields
    // in the structure, here and in each similar call below.
    m_recorder = std::make_unique<RecorderControl>(RecorderControl::Parts{
        m_recorders, m_prefs, clock, *m_journal, *m_prefsStore, m_paths, m_state, *m_names, *m_diskSpace,
        *m_multimedia, view, *m_silence, *m_finishedHook});
    m_leftovers = std::make_unique<CrashLeftovers>(m_recorders, m_prefs, *m_names, *m_journal);
    m_listeningControl = std::make_unique<Listening>(m_listening, m_recorders, *m_journal, view);
    m_levelMeter = std::make_unique<LevelMeter>(m_recorders, m_prefs, m_state, m_view, m_listening, view);
    if (!m_seams.cpuUsage)
        m_ownCpuUsage = std::make_unique<ProcStatCpuUsage>();
    // Either the caller's reader or the one just created. The program's own reader is kept by a
    // member, as the reference must outlive this method.
    CpuUsageReader &cpuUsage = m_seams.cpuUsage ? *m_seams.cpuUsage : *m_ownCpuUsage;
    m_cpu = std::make_unique<CpuLoad>(CpuLoad::Parts{m_faults, m_prefs, m_recorders, cpuUsage, *m_journal, *m_counters,
                                                     *m_recorder, view});
    m_settings = std::make_unique<SettingsApply>(SettingsApply::Parts{
        m_recorders, m_prefs, m_driveLimits, m_paths, volumes, *m_programmes, *m_names, *m_destination,
        *m_multimedia, m_journal->window(), view, *m_journal, *m_cpu});
    m_configFiles = std::make_unique<ConfigFileActions>(dialogs, *m_prefsStore, *m_settings, m_paths);
    m_tick = std::make_unique<SupervisionTick>(SupervisionTick::Parts{
        m_recorders, m_prefs, clock, *m_journal, *m_recorder, *m_multimedia, *m_programmes, *m_diskSpace,
        *m_destination, *m_purge, *m_silence, *m_cpu, view});
    if (!m_seams.mailTransport) {
        m_ownMailTransport = std::make_unique<CurlMailTransport>();
        // Written back into the seams so that the code below uses one pointer in both cases.
        // Ownership stays with m_ownMailTransport.
        m_seams.mailTransport = m_ownMailTransport.get();
    }
    m_mails = std::make_unique<ComNetMails>(m_recorders.data(), m_prefs, *m_journal, view, shell, splashPauses,
                                            *m_seams.mailTransport);
    // The mails need the journal to be built and the journal needs the mails to send alerts. The
    // callback breaks that circle; before this line the journal has no mail alert to call.
    m_journal->sendMailAlert = [mails = m_mails.get()](DayNumberTime now, DayNumberTime DTStart, DayNumberTime DTEnd,
                                                           LogLineType type, const QString &s, RecorderData *rec) {
        mails->sendMailAlert(now, DTStart, DTEnd, type, s, rec);
    };
    m_player = std::make_unique<AudioPlayer>(AudioPlayer::Parts{
        m_recorders.data(), m_prefs, m_state, clock, *m_journal, shell, m_seams.playback});
    // The recorder control exists before the player, so it tells it of starts and stops through
    // these callbacks rather than through its Parts.
    m_recorder->onRecordingStarted = [player = m_player.get()](Recorder &rec) { player->recordingStarted(rec); };
    m_recorder->onRecordingStopped = [player = m_player.get()](Recorder &rec, const QString &recordedAs,
                                                                const QString &finalName) {
        player->recordingStopped(rec, recordedAs, finalName);
    };
    m_lifecycle = std::make_unique<AppLifecycle>(AppLifecycle::Parts{
        m_state, m_paths, m_prefs, m_recorders, *m_counters, clock, splashPauses, shell, dialogs, *m_journal,
        *m_debug, *m_prefsStore, *m_settings, *m_multimedia, *m_recorder, *m_levelMeter, *m_mails, view,
        *m_finishedHook, *m_leftovers});
    m_options = std::make_unique<OptionsDialog>(OptionsDialog::Parts{
        m_recorders, m_prefs, clock, *m_programmes, *m_silence, *m_recorder, *m_mails, m_journal->tblFaults(),
        *m_prefsStore, m_paths, view});
    // The server follows the [Http] settings each time they are put into force.
    m_monitoring = std::make_unique<MonitoringServer>(MonitoringServer::Parts{
        m_recorders, m_prefs, m_faults, m_view, *m_journal, *m_journal, clock});
    // The server's pointer is captured once, here and in the next line. A server created later in
    // place of this one would not be reached until both callbacks were set again.
    m_settings->onApplied = [server = m_monitoring.get()] { server->applySettings(); };
    m_options->onApplied = [server = m_monitoring.get()] { server->applySettings(); };
    m_drives = std::make_unique<DrivesWindowState>(
        DrivesWindowState::Parts{m_recorders, m_driveLimits, volumes, *m_prefsStore, m_paths, view, *m_programmes});
}
