/*
 * Takes the program from splash to close. Start-up fixes the paths, creates the windows, then
 * builds the capture engines, loads and applies the settings, and only after that lets the
 * recorder restart by itself. AppStarting is up during this sequence and makes a close request
 * wait; AppClosing is up from the moment a close is being decided. The settings file also carries
 * a closed-properly mark, cleared during start-up and set again by an accepted close, from which
 * the next start learns how this run ended.
 */
#include "app/AppLifecycle.h"

#include "alerts/ComNetMails.h"
#include "app/SettingsApply.h"
#include "common/AppPaths.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/Shell.h"
#include "common/SplashPauses.h"
#include "common/ViewRefresh.h"
#include "journal/DebugTrace.h"
#include "journal/Journal.h"
#include "prefs/UserPrefsStore.h"
#include "recording/Recorders.h"
#include "recording/CrashLeftovers.h"
#include "recording/Multimedia.h"
#include "recording/RecorderControl.h"
#include "storage/FinishedFileHook.h"
#include "supervision/FaultCounters.h"
#include "supervision/LevelMeter.h"

#include <QDir>

namespace {
const QString kCloseLocked = QStringLiteral(
    "L'application Korvanel a été intentionnellement verrouillée et ne peut pas être fermée avec la "
    "commande de fermeture standard.\r"
    "Pour la déverrouiller, désactiver la fonction \"Interdire la fermeture du logiciel\", dans la "
    "fenêtre des options, onglet \"Divers\".");
}

int AppLifecycle::start()
{
    m.state.AppStarting = true;
    m.shell.splashCreate();
    m.shell.splashShow();
    // The paths come before createWindows and the journal, because the pane height is read from
    // IniFileName; saveWindowPlacements writes it under the same section and key.
    m.paths.setPaths();
    m.shell.createWindows();
    m.journal.createForWindow(m.prefsStore.readInteger(m.paths.IniFileName, QStringLiteral("fmLog"),
                                                       QStringLiteral("pnlLogHeight"), LogWindowView().pnlLogHeight));
    // After a crash or a power cut with the recorder active, no pause for the splash delays the
    // recording; the lines of the journal keep their order.
    m.splashPauses.setHurried(m.recorder.autoRestartPending());
    try {
        initialise();
    } catch (const AudioCtlError &e) {
        // createEngine has already announced the failure with the recorder's number; this message
        // gives the detail, and the non-zero result stops the start-up.
        m.splashPauses.setHurried(false);
        m.dialogs.message(Dialogs::Kind::Error, QString::fromUtf8(e.what()));
        m.shell.splashClose();
        return 1;
    }
    placeWindows();
    m.recorder.writeTestFiles();
    // Faults are cleared before the automatic restart, so one raised by the restarted recordings
    // is not wiped.
    resetAllFaults();
    m.recorder.autoRestart();
    m.splashPauses.setHurried(false);
    // From here requestClose acts on a request instead of holding it.
    m.state.AppStarting = false;
    m.levelMeter.start();
    m.journal.addEvent(QStringLiteral("Bienvenue !"));
    m.finishedHook.runPendingFromLastRun();
    m.shell.splashClose();
    return 0;
}

void AppLifecycle::initialise()
{
    // The switch is read straight from the file because the settings are loaded only further down,
    // and the trace has to be open before the engines are created.
    if (m.prefsStore.readDebugSwitch(m.paths.IniFileName))
        m.debug.openDebugTrace(m.paths.DebugFileName, dateTimeText());
    m.view.refreshActions();
    initFolders();
    m.journal.clearTable();
    FaultTable &faultTable = m.journal.tblFaults();
    faultTable.setColumnWidths(m.prefsStore.readFaultTableWidths(m.paths.IniFileName, faultTable.columnWidths()));
    // Recorders get their defaults before loadSettings; the other way round, the defaults would
    // overwrite what was loaded.
    createRecorders();
    m.multimedia.initialise();
    m.prefsStore.loadSettings(m.paths.IniFileName);
    m.settings.applySettings();
    m.mails.checkMailAtStartup(m.prefsStore.readMailServerCheckAtStart(m.paths.IniFileName));
    // The mark of the previous run must be read before the next step resets it. It then stays
    // false until requestClose sets it, so a run that ends any other way is found here at the next
    // start.
    if (m.prefsStore.checkLastClose(m.paths.IniFileName))
        m.leftovers.tidyAfterCrash();
    m.prefsStore.setClosedOk(m.paths.IniFileName, false);
    m.shell.showJournalWindow();
}

void AppLifecycle::initFolders()
{
    m.paths.setPaths();
    m.prefsStore.testIniWrite(m.paths.IniFileName);
    // The name is appended directly, so DataFolder must already end with a separator.
    m.paths.AudioPath = m.paths.DataFolder + QStringLiteral("Audio") + QDir::separator();
    QDir().mkpath(m.paths.AudioPath);
    m.paths.LogPath = m.journal.journalPath();   // the journal stays in the home folder
    QDir().mkpath(m.paths.LogPath);
}

void AppLifecycle::createRecorders()
{
    // Two passes: every engine exists before the first recorder is reset and shown, and a failing
    // engine throws before any view is touched.
    for (Recorder &rec : m.recorders) {
        createEngine(rec);
        rec.settings.OutputDir = m.paths.AppPath;
        m.multimedia.selectFormat(rec, rec.settings.OutputFormatIdx);
    }
    for (Recorder &rec : m.recorders) {
        resetView(rec);
        initRecorderDefaults(rec);
        m.view.refreshRecorder(rec);
    }
}

void AppLifecycle::createEngine(Recorder &rec)
{
    m.shell.splashSetStatus(QStringLiteral("Création moteur audio d'enregistrement"));
    const QString name = m.recorders.factory().className;
    m.debug.writeDebugLine(QStringLiteral("Create ") + name + QStringLiteral("..."));
    try {
        rec.setEngine(m.recorders.factory().create());
        m.splashPauses.pause(100);
        m.debug.writeDebugLine(QStringLiteral("Create ") + name + QStringLiteral(" : OK."));
    } catch (const AudioCtlError &) {
        m.debug.writeDebugLine(QStringLiteral("Create ") + name + QStringLiteral(" : Err!"));
        m.dialogs.message(Dialogs::Kind::Error,
                          QStringLiteral("Erreur détectée lors de la création du moteur d'enregistrement #%1\r"
                                         "Le détail de l'erreur va s'afficher et l'application se fermera ensuite.")
                              .arg(rec.number));
        // Rethrown so that start shows the detail and gives up; going on would leave a recorder
        // without an engine.
        throw;
    }
}

void AppLifecycle::initRecorderDefaults(Recorder &rec)
{
    RecorderSettings &k = rec.settings;
    // Every hour of the programme starts switched on.
    for (HourRow &row : k.ProgList)
        row.fill(true);
    k.Stereo = true;
    // Clock hours run from 0 to 23, so 24 equals no real hour.
    rec.run.OldHour = 24;
    rec.run.ActualHour = 24;
    k.OutputFormatIdx = 1;
    // One clock reading serves both silence watches, so their start and end times are equal and
    // each span begins with zero length.
    const DayNumberTime now = toDayNumberTime(m.clock.now());
    for (SilenceWatch *s : {&rec.run.Faults.DetectSilence, &rec.run.Faults.DetectSilence2}) {
        s->LevelLeft = s->LevelRight = 0.0;
        s->ThresLeft = s->ThresRight = -30.0;
        s->DTStartLeft = s->DTStartRight = s->DTEndLeft = s->DTEndRight = now;
    }
}

// Only the presence of a saved placement is looked up here; the shell reads the rectangle itself
// or falls back to its default position.
void AppLifecycle::placeWindows()
{
    const bool mainSaved = m.prefsStore.readPlacement(m.paths.IniFileName, QStringLiteral("fmMain")).saved;
    const bool logSaved = m.prefsStore.readPlacement(m.paths.IniFileName, QStringLiteral("fmLog")).saved;
    m.shell.formsSetDefaultPlacement(mainSaved, logSaved);
}

bool AppLifecycle::requestClose(bool interactive)
{
    // Refused without a question; closeHeld then tells the caller to ask again after start has
    // returned.
    if (m.state.AppStarting) {
        m_closeHeld = true;
        return false;
    }
    m_closeHeld = false;
    if (m.prefs.appCloseForbidden) {
        if (interactive)
            m.dialogs.message(Dialogs::Kind::Information, kCloseLocked);
        return false;
    }
    // Raised before the question and the stop, so code running during either can see that a close
    // is under way.
    m.state.AppClosing = true;
    if (!confirmClose(interactive)) {
        m.state.AppClosing = false;   // a cancelled close leaves the program as it was
        return false;
    }
    // Saving comes after confirmClose, so the journal holds the lines written up to the request to
    // stop. The closed-properly mark follows the settings: a run broken off while saving them
    // still counts as badly closed.
    m.journal.saveJournal(m.journal.LogAppFileName, true);
    m.prefsStore.saveSettings(m.paths.IniFileName);
    m.prefsStore.setClosedOk(m.paths.IniFileName, true);
    m.prefsStore.writeFaultTableWidths(m.paths.IniFileName, m.journal.tblFaults().columnWidths());
    if (m.prefs.AppDebug)
        m.debug.closeDebugTrace(dateTimeText());
    m.levelMeter.stop();
    return true;
}

// Refuses only when the operator does not answer Yes. With interactive false the dialog is skipped
// and the recordings are stopped at once.
bool AppLifecycle::confirmClose(bool interactive)
{
    if (m.recorders.anyRecording()) {
        const QString question = QStringLiteral("Arrêter l'enregistrement actuellement en cours, et quitter l'application ?");
        if (interactive && m.dialogs.confirm(question) != Dialogs::Answer::Yes)
            return false;
        m.recorder.requestStopAll();
    }
    // Covers recorders that are active without recording, which are stopped without a question.
    if (m.recorders.anyActive())
        m.recorder.requestStopAll();
    return true;
}

void AppLifecycle::saveWindowPlacements(const WindowPlacement &mainPlacement,
                                        const WindowPlacement &logPlacement, int logPaneHeight)
{
    // With a settings file that cannot be written, the placements of this session are dropped
    // silently.
    if (!m.prefs.IniWritable)
        return;
    m.prefsStore.writePlacement(m.paths.IniFileName, QStringLiteral("fmMain"), mainPlacement);
    m.prefsStore.writePlacement(m.paths.IniFileName, QStringLiteral("fmLog"), logPlacement);
    m.prefsStore.writeInteger(m.paths.IniFileName, QStringLiteral("fmLog"), QStringLiteral("pnlLogHeight"),
                                         logPaneHeight);
}

void AppLifecycle::resetAllFaults()
{
    m.counters.resetAllFaults();
}

void AppLifecycle::resetView(Recorder &rec)
{
    rec.run.Status = RecordingStatus::Inactive;
    m.view.refreshRecorder(rec);
    m.view.refreshActions();
}

void AppLifecycle::reportException(const QString &message)
{
    m.journal.addError(QStringLiteral("Erreur Windows : ") + message);
}

QString AppLifecycle::dateTimeText() const
{
    return DebugTrace::bannerDateTime(m.clock.now());
}
