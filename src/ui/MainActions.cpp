#include "ui/MainActions.h"

#include "app/AppLifecycle.h"
#include "app/KorvanelApp.h"
#include "ui/frmAbout.h"
#include "prefs/ConfigFileActions.h"
#include "recording/RecorderControl.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

MainActions::MainActions(KorvanelApp &app, QWidget *window) : QObject(window), m_app(app), m_window(window)
{
    addFileActions();
    addRecorderActions();
    addFaultActions();
    addHelpActions();
}

QAction *MainActions::add(const QString &name, const QString &caption, std::function<void()> handler, bool enabled)
{
    auto *a = new QAction(caption, m_window);
    a->setObjectName(name);
    a->setToolTip(caption);
    a->setStatusTip(caption);
    a->setEnabled(enabled);
    if (handler)
        connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    m_actions.insert(name, a);
    m_designEnabled.insert(name, enabled);
    return a;
}

void MainActions::addFileActions()
{
    add(QStringLiteral("ActFileOpen"), QStringLiteral("Ouvrir"), [this] { ConfigFileActions(m_app).ActFileOpen(); });
    add(QStringLiteral("ActFileSave"), QStringLiteral("Sauver"), [this] { ConfigFileActions(m_app).ActFileSave(); });
    add(QStringLiteral("ActFileSaveAs"), QStringLiteral("Sauver sous..."), [this] { ConfigFileActions(m_app).ActFileSaveAs(); });
    add(QStringLiteral("ActFileOpenRecPath"), QStringLiteral("Ouvrir dossier des enregistrements audio"),
        [this] { exploreRecordings(); });
    add(QStringLiteral("ActAppLog"), QStringLiteral("Historique des actions (log)"), [this] { m_app.shell().showJournalWindow(); });
    add(QStringLiteral("ActDrives"), QStringLiteral("Lecteurs..."), {}, false);
    add(QStringLiteral("ActAudioPlayer"), QStringLiteral("Fichiers audio enregistrés..."), {}, false);
    add(QStringLiteral("ActAppOptions"), QStringLiteral("Options"), {}, false);
    add(QStringLiteral("ActAppSaveUserPrefs"), QStringLiteral("Sauver préférences maintenant"),
        [this] { ConfigFileActions(m_app).ActAppSaveUserPrefs(); });
    add(QStringLiteral("ActAppClose"), QStringLiteral("Quitter"), [this] { m_window->close(); });
    add(QStringLiteral("ActExport"), QStringLiteral("Export"), {});
}

void MainActions::addRecorderActions()
{
    add(QStringLiteral("ActKorvanel1Start"), QStringLiteral("Démarrer enregistrement"),
        [this] { m_app.recorder().ActKorvanel1StartExecute(1); });
    add(QStringLiteral("ActKorvanel1Stop"), QStringLiteral("Arrêter enregistrement"),
        [this] { m_app.recorder().ActKorvanel1StopExecute(1); }, false);
    add(QStringLiteral("ActKorvanelStartAll"), QStringLiteral("ActKorvanelStartAll"),
        [this] { m_app.recorder().ActKorvanelStartAllExecute(); });
    add(QStringLiteral("ActKorvanelStopAll"), QStringLiteral("Arrêter tous les enregistrements"),
        [this] { m_app.recorder().ActKorvanelStopAllExecute(); });
    add(QStringLiteral("ActDTProg"), QStringLiteral("Programmation horaire"), {}, false);
    add(QStringLiteral("ActAudioDevices"), QStringLiteral("Interfaces audio..."), [] {});
}

// The fault counters, the CPU reading and the mail counter come with their own subsystems, which
// enable these actions through the view.
void MainActions::addFaultActions()
{
    add(QStringLiteral("ActFaultsReset"), QStringLiteral("Reset compteur Général"),
        [this] { m_app.lifecycle().Faults_ResetAll(); }, false);
    add(QStringLiteral("ActFaultDetectSilenceReset"), QStringLiteral("Reset compteur Défaut silence (voies G et D)"), {}, false);
    add(QStringLiteral("ActFaultDetectSilenceLeftReset"), QStringLiteral("Reset compteur Défaut silence (voie G seulement)"), {}, false);
    add(QStringLiteral("ActFaultDetectSilenceRightReset"), QStringLiteral("Reset compteur Défaut silence (voie D seulement)"), {}, false);
    add(QStringLiteral("ActFaultCpuUsageReset"), QStringLiteral("Reset compteur Avertissement charge CPU"), {}, false);
    add(QStringLiteral("ActComNetMailsCounterReset"), QStringLiteral("Reset compteur mails envoyés"), {}, false);
    add(QStringLiteral("ActAppShowCpuUsage"), QStringLiteral("Activer mesure Charge CPU"), {}, false)->setCheckable(true);
}

void MainActions::addHelpActions()
{
    add(QStringLiteral("ActAppHelp"), QStringLiteral("Index de l'aide"), {}, false);
    add(QStringLiteral("ActAppReadme"), QStringLiteral("Lisez-moi"),
        [this] { m_app.shell().openDocument(m_app.AppPath + QStringLiteral("A_Lire.txt")); });
    add(QStringLiteral("ActAppDoc"), QStringLiteral("Document de présentation..."),
        [this] { m_app.shell().openDocument(m_app.AppPath + QStringLiteral("Korvanel.pdf")); });
    add(QStringLiteral("ActAppAbout"), QStringLiteral("A propos..."), [this] {
        TfmAbout about(m_app.App_GetMainVersion(), m_window);
        about.exec();
    });
}

// ActFileOpenRecPath: the folder written in the destination control, when it exists.
void MainActions::exploreRecordings()
{
    const QString folder = m_app.Korvanels[1].OutputDir;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_app.shell().openDocument(folder);
}
