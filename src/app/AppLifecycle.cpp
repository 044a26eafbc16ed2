#include "app/AppLifecycle.h"

#include "app/KorvanelApp.h"
#include "journal/DebugTrace.h"
#include "journal/Journal.h"
#include "prefs/UserPrefsStore.h"
#include "recording/Multimedia.h"
#include "recording/RecorderControl.h"

#include <QDir>

namespace {
const QString kCloseLocked = QStringLiteral(
    "L'application Korvanel a été intentionnellement verrouillée et ne peut pas être fermée avec la "
    "commande de fermeture standard.\r"
    "Pour la déverrouiller, désactiver la fonction \"Interdire la fermeture du logiciel\", dans la "
    "fenêtre des options, onglet \"Divers\".");
}

int AppLifecycle::App_Start()
{
    m_app.AppStarting = true;
    m_app.shell().splashCreate();
    m_app.shell().splashShow();
    m_app.App_SetPaths();
    m_app.shell().createWindows();
    m_app.journal().createForWindow();
    try {
        App_Init();
    } catch (const AudioCtlError &e) {
        m_app.dialogs().message(Dialogs::Kind::Error, QString::fromUtf8(e.what()));
        m_app.shell().splashClose();
        return 1;
    }
    App_FormsSetPosAndSize();
    Korvanels_WriteTest();
    Faults_ResetAll();
    Korvanels_AutoRestart();
    m_app.AppStarting = false;
    m_app.journal().Log_AddEvent(QStringLiteral("Bienvenue !"));
    m_app.shell().splashClose();
    return 0;
}

void AppLifecycle::App_Init()
{
    if (DebugTrace::Debug_IsEnabled(m_app.IniFileName))
        m_app.debug().Debug_Open(m_app.DebugFileName, m_app.dateTimeText());
    m_app.App_SetTitle(QStringLiteral("Korvanel"));
    App_InitFolders();
    m_app.journal().Log_ClearTable();
    m_app.journal().readColumnWidths(m_app.IniFileName);
    Korvanels_Create();
    m_app.multimedia().Multimedia_Init();
    m_app.prefs().UserPrefs_Load(m_app.IniFileName);
    m_app.prefs().UserPrefs_CheckLastClose(m_app.IniFileName);
    m_app.prefs().UserPrefs_SetClosedOK(m_app.IniFileName, false);
    m_app.shell().showJournalWindow();
}

void AppLifecycle::App_InitFolders()
{
    m_app.App_SetPaths();
    m_app.prefs().UserPrefs_IniWriteTest(m_app.IniFileName);
    m_app.AudioPath = m_app.DataFolder + QStringLiteral("Audio") + QDir::separator();
    QDir().mkpath(m_app.AudioPath);
    m_app.LogPath = m_app.DataFolder + QStringLiteral("Log") + QDir::separator();
    QDir().mkpath(m_app.LogPath);
}

void AppLifecycle::Korvanels_Create()
{
    m_app.shell().splashSetStatus(QStringLiteral("Création moteur audio d'enregistrement"));
    const QString name = m_app.audioFactory().className;
    m_app.debug().Debug_WriteLn(QStringLiteral("Create ") + name + QStringLiteral("..."));
    try {
        m_app.setAudioCapture(1, m_app.audioFactory().create());
        m_app.Misc_Delay(100);
        m_app.debug().Debug_WriteLn(QStringLiteral("Create ") + name + QStringLiteral(" : OK."));
    } catch (const AudioCtlError &) {
        m_app.debug().Debug_WriteLn(QStringLiteral("Create ") + name + QStringLiteral(" : Err!"));
        m_app.dialogs().message(Dialogs::Kind::Error,
                                QStringLiteral("Erreur détectée lors de la création du moteur d'enregistrement #1\r"
                                               "Le détail de l'erreur va s'afficher et l'application se fermera ensuite."));
        throw;
    }
    m_app.Korvanels[1].OutputDir = m_app.AppPath;
    m_app.multimedia().lstOutputFormat1Change(1, m_app.Korvanels[1].OutputFormatIdx);
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        m_app.Korvanel_GuiReset(idx);
        initRecorderDefaults(idx);
        m_app.App_GuiRefresh_Korvanel(idx);
    }
}

void AppLifecycle::initRecorderDefaults(int idx)
{
    TKorvanel &k = m_app.Korvanels[idx];
    for (TProgListRow &row : k.ProgList)
        row.fill(true);
    k.DiskFreeSpaceIsEnought = true;
    k.Stereo = true;
    k.OldHour = 24;
    k.ActualHour = 24;
    k.OutputFormatIdx = 1;
    const TDateTime now = m_app.Now();
    for (TFaultDetectSilence *s : {&k.Faults.DetectSilence, &k.Faults.DetectSilence2}) {
        s->LevelLeft = s->LevelRight = 0.0;
        s->ThresLeft = s->ThresRight = -30.0;
        s->DTStartLeft = s->DTStartRight = s->DTEndLeft = s->DTEndRight = now;
    }
}

void AppLifecycle::App_FormsSetPosAndSize()
{
    const bool mainSaved = m_app.prefs().readPlacement(m_app.IniFileName, QStringLiteral("fmMain")).saved;
    const bool logSaved = m_app.prefs().readPlacement(m_app.IniFileName, QStringLiteral("fmLog")).saved;
    m_app.shell().formsSetDefaultPlacement(mainSaved, logSaved);
}

bool AppLifecycle::FormCloseQuery(bool interactive)
{
    if (m_app.UserPrefs.sAppCloseForbiden) {
        if (interactive)
            m_app.dialogs().message(Dialogs::Kind::Information, kCloseLocked);
        return false;
    }
    m_app.AppClosing = true;
    if (!App_CloseConfirm(interactive)) {
        m_app.AppClosing = false;   // a cancelled close leaves the program as it was
        return false;
    }
    m_app.journal().LogApp_Save(m_app.journal().LogAppFileName, true);
    m_app.prefs().UserPrefs_Save(m_app.IniFileName);
    m_app.prefs().UserPrefs_SetClosedOK(m_app.IniFileName, true);
    m_app.journal().writeColumnWidths(m_app.IniFileName);
    if (m_app.UserPrefs.AppDebug)
        m_app.debug().Debug_Close(m_app.dateTimeText());
    return true;
}

bool AppLifecycle::App_CloseConfirm(bool interactive)
{
    if (m_app.Korvanels_RecInProgress()) {
        const QString question = QStringLiteral("Arrêter l'enregistrement actuellement en cours, et quitter l'application ?");
        if (interactive && m_app.dialogs().confirm(question) != Dialogs::Answer::Yes)
            return false;
        ActKorvanelStopAllExecute();
    }
    if (m_app.Korvanels_RecActivated())
        ActKorvanelStopAllExecute();
    return true;
}

void AppLifecycle::FormClose(const WindowPlacement &mainPlacement, const WindowPlacement &logPlacement,
                             int logPaneHeight)
{
    if (!m_app.UserPrefs.IniWritable)
        return;
    m_app.prefs().writePlacement(m_app.IniFileName, QStringLiteral("fmMain"), mainPlacement);
    m_app.prefs().writePlacement(m_app.IniFileName, QStringLiteral("fmLog"), logPlacement);
    m_app.prefs().UserPrefs_WriteInteger(m_app.IniFileName, QStringLiteral("fmLog"), QStringLiteral("pnlLogHeight"),
                                         logPaneHeight);
}

// Stops and deactivates every active recorder; the file in progress is closed first.
void AppLifecycle::ActKorvanelStopAllExecute()
{
    m_app.recorder().ActKorvanelStopAllExecute();
}

void AppLifecycle::Korvanels_WriteTest()
{
    m_app.recorder().Korvanels_WriteTest();
}

void AppLifecycle::Faults_ResetAll()
{
    m_app.AppFaults.TotalFaultCount = 0;
    m_app.AppFaults.SystemErr.FaultCount = 0;
    m_app.AppFaults.CpuUsage = TFaultCpuUsage{};
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        TFaultDetectSilence &s = m_app.Korvanels[idx].Faults.DetectSilence;
        s.FaultCountLeft = s.FaultCountRight = 0;
        m_app.Korvanels[idx].ComNet.Mails.Count = 0;
        m_app.Korvanels[idx].ComNet.Mails.CounterReseted = true;
    }
}

void AppLifecycle::Korvanels_AutoRestart()
{
    m_app.recorder().Korvanels_AutoRestart();
}
