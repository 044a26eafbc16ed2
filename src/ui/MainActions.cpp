/*
 * Creates the main window's named actions and connects those that have a handler to a core
 * operation, a modal window or a desktop opener. The constructor runs four methods made of add()
 * calls, which file each action under its name with its initial enabled state beside it. The
 * window then looks actions up by name, so one QAction serves the menus and the tool bar alike,
 * and the window sets its later state from the view. Handlers keep references to the parts and the
 * recorders, which must outlive the actions.
 */
#include "ui/MainActions.h"

#include "app/AppHome.h"
#include "app/AppLifecycle.h"
#include "alerts/ComNetMails.h"
#include "common/AppPaths.h"
#include "common/Dialogs.h"
#include "common/Shell.h"
#include "common/Types.h"
#include "common/Version.h"
#include "player/AudioPlayer.h"
#include "supervision/CpuLoad.h"
#include "supervision/FaultCounters.h"
#include "supervision/Listening.h"
#include "ui/AboutWindow.h"
#include "ui/DrivesWindow.h"
#include "ui/MainWindowParts.h"
#include "ui/OptionsWindow.h"
#include "ui/WindowOnScreen.h"
#include "app/ConfigFileActions.h"
#include "app/MainPresenter.h"
#include "app/OptionsDialog.h"
#include "recording/RecorderControl.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

MainActions::MainActions(const MainWindowParts &parts, QWidget *window) : QObject(window), m(parts), m_window(window)
{
    addFileActions();
    addRecorderActions();
    addFaultActions();
    addHelpActions();
}

// Names must be unique: a second insert under one name would replace the first in both tables,
// leaving the earlier action alive but out of reach of action(). The window owns the action, while
// `this` as context ends the connection when this object goes.
QAction *MainActions::add(const QString &name, const QString &caption, std::function<void()> handler, bool enabled)
{
    auto *a = new QAction(caption, m_window);
    a->setObjectName(name);
    a->setToolTip(caption);
    a->setStatusTip(caption);
    a->setEnabled(enabled);
    // Calling an empty std::function throws, so an action given {} gets no connection at all.
    if (handler)
        connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    m_actions.insert(name, a);
    m_designEnabled.insert(name, enabled);
    return a;
}

void MainActions::addFileActions()
{
    add(QStringLiteral("ActFileOpen"), QStringLiteral("Ouvrir"), [this] { m.configFiles.openConfigFile(); });
    add(QStringLiteral("ActFileSave"), QStringLiteral("Sauver"), [this] { m.configFiles.saveConfigFile(); });
    add(QStringLiteral("ActFileSaveAs"), QStringLiteral("Sauver sous..."), [this] { m.configFiles.saveConfigFileAs(); });
    add(QStringLiteral("ActFileOpenRecPath"), QStringLiteral("Ouvrir dossier des enregistrements audio"),
        [this] { exploreRecordings(); });
    add(QStringLiteral("ActAppLog"), QStringLiteral("Historique des actions (log)"), [this] { m.shell.showJournalWindow(); });
    // exec() blocks the handler until the window is closed, which is why the window can live on
    // the stack.
    add(QStringLiteral("ActDrives"), QStringLiteral("Lecteurs..."), [this] {
        DrivesWindow drives(m.drives, m_window);
        drives.exec();
    });
    add(QStringLiteral("ActAudioPlayer"), QStringLiteral("Fichiers audio enregistrés..."),
        [this] { m.player.openPlayer(); });
    add(QStringLiteral("ActAppOptions"), QStringLiteral("Options"), [this] { openOptions(); });
    add(QStringLiteral("ActAppSaveUserPrefs"), QStringLiteral("Sauver préférences maintenant"),
        [this] { m.configFiles.savePreferencesNow(); });
    // close() passes through the window's closeEvent(), which can refuse it.
    add(QStringLiteral("ActAppClose"), QStringLiteral("Quitter"), [this] { m_window->close(); });
    add(QStringLiteral("ActExport"), QStringLiteral("Export"), {});
}

// Each recorder's start and stop actions act on it (ActKorvanel1Start, ActKorvanel2Stop...).
void MainActions::addRecorderActions()
{
    for (Recorder &rec : m.recorders) {
        // The capture binds to the recorder itself, not to the loop variable, so it stays good
        // after the loop. Recorder 2 gives ActKorvanel2Start and ActKorvanel2Stop; the stop action
        // begins disabled until the view enables it.
        add(startName(rec.number), QStringLiteral("Démarrer enregistrement"), [this, &rec] { m.recorder.requestStart(rec); });
        add(stopName(rec.number), QStringLiteral("Arrêter enregistrement"), [this, &rec] { m.recorder.requestStop(rec); },
            false);
    }
    add(QStringLiteral("ActKorvanelStartAll"), QStringLiteral("ActKorvanelStartAll"),
        [this] { m.recorder.requestStartAll(); });
    add(QStringLiteral("ActKorvanelStopAll"), QStringLiteral("Arrêter tous les enregistrements"),
        [this] { m.recorder.requestStopAll(); });
    add(QStringLiteral("ActDTProg"), QStringLiteral("Programmation horaire"), {}, false);
    add(QStringLiteral("ActAudioDevices"), QStringLiteral("Interfaces audio..."), [] {});
}

// The view enables these actions (the general reset only when there is something to reset, the
// mail reset only when mails were sent).
void MainActions::addFaultActions()
{
    add(QStringLiteral("ActFaultsReset"), QStringLiteral("Reset compteur Général"),
        [this] { m.lifecycle.resetAllFaults(); }, false);
    // Builds the handler for one choice of channels: (true, false) asks for a reset of the left
    // one on each recorder. The returned lambda copies left and right because it runs long after
    // this method has ended.
    const auto silenceReset = [this](bool left, bool right) {
        return [this, left, right] {
            for (Recorder &rec : m.recorders)
                m.counters.resetSilenceDetection(rec, left, right);
        };
    };
    add(QStringLiteral("ActFaultDetectSilenceReset"), QStringLiteral("Reset compteur Défaut silence (voies G et D)"),
        silenceReset(true, true), false);
    add(QStringLiteral("ActFaultDetectSilenceLeftReset"), QStringLiteral("Reset compteur Défaut silence (voie G seulement)"),
        silenceReset(true, false), false);
    add(QStringLiteral("ActFaultDetectSilenceRightReset"), QStringLiteral("Reset compteur Défaut silence (voie D seulement)"),
        silenceReset(false, true), false);
    add(QStringLiteral("ActFaultCpuUsageReset"), QStringLiteral("Reset compteur Avertissement charge CPU"),
        [this] { m.counters.resetCpuUsage(); }, false);
    add(QStringLiteral("ActComNetMailsCounterReset"), QStringLiteral("Reset compteur mails envoyés"),
        [this] { m.mails.resetAllCounters(); }, false);
    add(QStringLiteral("ActAppShowCpuUsage"), QStringLiteral("Activer mesure Charge CPU"),
        [this] { m.cpu.switchCpuUsage(true); }, false)->setCheckable(true);
}

void MainActions::addHelpActions()
{
    add(QStringLiteral("ActAppHelp"), QStringLiteral("Index de l'aide"), {}, false);
    add(QStringLiteral("ActAppReadme"), QStringLiteral("Lisez-moi"), [this] { openDocument(QStringLiteral("A_Lire.txt")); });
    add(QStringLiteral("ActAppDoc"), QStringLiteral("Document de présentation..."),
        [this] { openDocument(QStringLiteral("Korvanel.pdf")); });
    add(QStringLiteral("ActAppAbout"), QStringLiteral("A propos..."), [this] {
        AboutWindow about(mainVersion(), m_window);
        // Done before exec(), which shows the window.
        limitSizeToScreen(&about);
        about.exec();
    });
}

// ActAppReadme, ActAppDoc: a document found nowhere is said so, not left to an opener that shows nothing.
void MainActions::openDocument(const QString &fileName)
{
    // One folder list serves both the search and the message, so the operator reads the folders
    // that were given to the search. arg() with two strings fills both markers in one pass, so a %
    // in the file name is not taken for a marker.
    const QStringList folders = documentFolders(m.paths.AppPath);
    const QString file = documentFile(folders, fileName);
    if (file.isEmpty())
        m.dialogs.message(Dialogs::Kind::Error, QStringLiteral("Le document \"%1\" est introuvable. Dossiers consultés : %2")
                                                    .arg(fileName, folders.join(QStringLiteral(", "))));
    else
        openWithDesktop(file);
}

// The desktop may have no application for the file (a station machine without a PDF reader).
void MainActions::openWithDesktop(const QString &path)
{
    if (!m.shell.openDocument(path))
        m.dialogs.message(Dialogs::Kind::Error,
                          QStringLiteral("Impossible d'ouvrir \"%1\" : aucune application du bureau ne l'a accepté.").arg(path));
}

// ActFileOpenRecPath: the folder written in the chosen panel's destination control, when it exists.
void MainActions::exploreRecordings()
{
    // Read at each trigger, so it follows the recorder chosen at that moment. An empty path, or
    // one that is not an existing folder, ends here without a message.
    const QString folder = m.listening.chosen().settings.OutputDir;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        openWithDesktop(folder);
}

// ActAppOptions: whatever the answer, the settings file then holds the values in force.
void MainActions::openOptions()
{
    // The view is loaded before the window is built on it, and afterClose() waits for exec() to
    // return. The window is handed the ActDrives action, so addFileActions() must have run.
    m.options.loadView();
    OptionsWindow dialog(m.options, m.mails, action(QStringLiteral("ActDrives")), m_window);
    limitSizeToScreen(&dialog);
    dialog.exec();
    m.options.afterClose();
}
