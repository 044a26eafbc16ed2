#include "recording/RecorderControl.h"

#include "app/KorvanelApp.h"
#include "journal/Journal.h"
#include "prefs/UserPrefsStore.h"
#include "recording/Multimedia.h"
#include "scheduling/Programmes.h"
#include "storage/DiskSpace.h"
#include "storage/Files.h"
#include "storage/RecordingNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kNoTime = QStringLiteral("--:--:--");
const QString kWaiting = QStringLiteral("Enregistrement en attente");

// Sets a flag for the lifetime of the scope, whatever happens inside.
class FlagScope {
public:
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
};
} // namespace

StatusLook RecorderControl::lookInactive() { return {QStringLiteral("Enregistreur désactivé"), Colors::Navy, Colors::Silver, false}; }
StatusLook RecorderControl::lookWaiting() { return {kWaiting, Colors::Silver, Colors::Black, false}; }
StatusLook RecorderControl::lookStopped() { return {kWaiting, Colors::Maroon, Colors::Black, false}; }
StatusLook RecorderControl::lookRecording() { return {QStringLiteral("Enregistrement en cours"), Colors::Red, Colors::Yellow, true}; }

void RecorderControl::setStatus(int idx, const StatusLook &look)
{
    if (idx == 1)
        m_app.view().update([&](MainView &v) { v.recorder.status = look; });
}

void RecorderControl::setElapsed(int idx, const QString &text)
{
    if (idx == 1)
        m_app.view().update([&](MainView &v) { v.recorder.elapsed = text; });
}

void RecorderControl::setPowerButton(int idx, bool on)
{
    if (idx == 1)
        m_app.view().update([&](MainView &v) { v.recorder.activeButtonOn = on; });
}

QString RecorderControl::currentDeviceName(int idx) const
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    try {
        return engine ? engine->GetDeviceName(engine->GetDeviceIndex()) : QString();
    } catch (const AudioCtlError &) {
        return m_app.Korvanels[idx].InputDevice;
    }
}

QString RecorderControl::currentLineName(int idx) const
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    try {
        return engine ? engine->GetDeviceLineName(engine->GetDeviceLineIndex()) : QString();
    } catch (const AudioCtlError &) {
        return m_app.Korvanels[idx].InputDeviceLine;
    }
}

QString RecorderControl::Korvanel_GetFormatText(int idx) const
{
    if (idx != 1)
        return QString();
    const RecorderPanelView &r = m_app.view().get().recorder;
    return QStringLiteral("%1, %2").arg(r.formats.value(r.formatIndex), r.params.value(r.paramsIndex));
}

// ---- Operator events ----

void RecorderControl::btnStart1Click(int idx, bool on)
{
    TKorvanel &k = m_app.Korvanels[idx];
    if (!k.InputDeviceOK) {
        AudioCtl *engine = m_app.AudioCapture(idx);
        int device = -1;
        try {
            device = engine ? engine->GetDeviceIndex() : -1;
        } catch (const AudioCtlError &) {
        }
        const QString entry = idx == 1 ? m_app.view().get().recorder.devices.value(device) : QString();
        m_app.journal().Log_AddError(QStringLiteral("%1Interface d'entrée audio sélectionnée non acceptée %2) !")
                                         .arg(m_app.Korvanel_GetName(idx), entry));
        setPowerButton(idx, k.Active);   // the refused switch springs back
        return;
    }
    Files::Files_CheckDir(k.OutputDir, true);
    if (on)
        Korvanel_Activate(idx);
    else
        Korvanel_Deactivate(idx);
}

void RecorderControl::ActKorvanel1StartExecute(int idx)
{
    if (!m_app.Korvanels[idx].Active) {
        setPowerButton(idx, true);
        Korvanel_Activate(idx);
    }
    QCoreApplication::processEvents();
    m_app.Misc_Delay(300);
}

void RecorderControl::ActKorvanel1StopExecute(int idx)
{
    if (m_app.Korvanels[idx].Active) {
        setPowerButton(idx, false);
        Korvanel_Deactivate(idx);
    }
    QCoreApplication::processEvents();
    m_app.Misc_Delay(300);
}

void RecorderControl::ActKorvanelStartAllExecute() { ActKorvanel1StartExecute(1); }
void RecorderControl::ActKorvanelStopAllExecute() { ActKorvanel1StopExecute(1); }

// ---- Activation ----

void RecorderControl::Korvanel_Activate(int idx)
{
    TKorvanel &k = m_app.Korvanels[idx];
    Journal &log = m_app.journal();
    const QString prefix = m_app.Korvanel_GetName(idx);
    k.CanRecord = true;
    k.RecStartErrorCount = 0;
    log.Log_AddEvent(prefix + QStringLiteral("Activation enregistreur..."));
    log.Log_AddEvent(prefix + QStringLiteral("Interface audio = ") + currentDeviceName(idx));
    if (idx == 1 && m_app.view().get().recorder.lineIndex >= 0)
        log.Log_AddEvent(prefix + QStringLiteral("Entrée audio = ") + currentLineName(idx));
    log.Log_AddEvent(prefix + QStringLiteral("Format audio = ") + Korvanel_GetFormatText(idx));
    k.StopRequest = false;
    setStatus(idx, lookWaiting());
    k.Active = true;
    m_app.App_SetTitle(QStringLiteral("Korvanel (Activé)"));
    log.Log_AddOK(prefix + QStringLiteral("Enregistreur activé."));
    log.Log_AddOK(prefix + (m_app.UserPrefs.AudioFileAutoSplit
                                ? QStringLiteral("Découpage automatique des fichiers audio activé.")
                                : QStringLiteral("Découpage automatique des fichiers audio désactivé.")));
    if (!m_app.UserPrefs.LogInsertEventsToLogTable)
        log.Log_AddWarning(QStringLiteral("Désactivation de l'insertion des évenements dans le tableau des évenements !"));
    m_app.prefs().UserPrefs_SetActiveOnAppStart(m_app.IniFileName, idx, m_app.UserPrefs.AppStartDoStartRec);
    m_app.App_GuiRefresh_MainStatus();
    m_app.App_GuiRefresh_Actions();
    m_app.App_GuiRefresh_Korvanel(idx);
    m_app.Misc_Delay(100);
}

// A stop that fails on the way down is tried once more; the second failure is journaled.
void RecorderControl::Korvanel_Deactivate(int idx)
{
    TKorvanel &k = m_app.Korvanels[idx];
    const QString prefix = m_app.Korvanel_GetName(idx);
    m_app.journal().Log_AddEvent(prefix + QStringLiteral("Désactivation enregistreur..."));
    k.StopRequest = true;
    if (k.RecInProgress) {
        try {
            Korvanel_RecStop(idx);
        } catch (const AudioCtlError &) {
        }
    }
    k.Active = false;
    m_app.App_SetTitle(QStringLiteral("Korvanel"));
    setPowerButton(idx, false);
    try {
        if (k.RecInProgress)
            Korvanel_RecStop(idx);
        setElapsed(idx, kNoTime);
        setStatus(idx, lookInactive());
        m_app.journal().Log_AddOK(prefix + QStringLiteral("Enregistreur désactivé."));
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(prefix + QStringLiteral("Erreur détectée durant le processus de désactivation."));
    }
    if (idx == 1)
        m_app.view().update([](MainView &v) {
            v.recorder.seriesLeft.clear();
            v.recorder.seriesRight.clear();
        });
    closeSilenceFaults(idx);
    m_app.prefs().UserPrefs_SetActiveOnAppStart(m_app.IniFileName, idx, false);
    refreshAfter(idx);
}

// Open silence faults end at the deactivation.
void RecorderControl::closeSilenceFaults(int idx)
{
    TFaultDetectSilence &s = m_app.Korvanels[idx].Faults.DetectSilence;
    if (!s.FaultLeft && !s.FaultRight)
        return;
    const TDateTime now = m_app.Now();
    if (s.FaultLeft)
        s.DTEndLeft = now;
    if (s.FaultRight)
        s.DTEndRight = now;
    s.FaultLeft = s.FaultRight = false;
    s.DurationLeft = s.DurationRight = 0;
}

void RecorderControl::refreshAfter(int idx)
{
    m_app.App_GuiRefresh_MainStatus();
    m_app.App_GuiRefresh_Actions();
    m_app.App_GuiRefresh_Korvanel(idx);
    m_app.Misc_Delay(100);
}

// ---- Recording control ----

void RecorderControl::Korvanel_RecStop(int idx)
{
    TKorvanel &k = m_app.Korvanels[idx];
    const QString prefix = m_app.Korvanel_GetName(idx);
    {
        FlagScope changing(k.RecFileChangeInProgress);
        if (m_app.UserPrefs.AudioFileAutoSplit) {
            const int hour = k.HourChanging ? int(k.ActualHour) - 1 : int(k.ActualHour);
            m_app.journal().Log_AddEvent(QStringLiteral("%1Arrêt enregistrement tranche horaire %2...")
                                             .arg(prefix, Programmes::Korvanel_GetSlotText(hour)));
        } else {
            m_app.journal().Log_AddEvent(prefix + QStringLiteral("Arrêt enregistrement..."));
        }
        QCoreApplication::processEvents();
        if (AudioCtl *engine = m_app.AudioCapture(idx))
            engine->StopRecord();
        m_app.Misc_Delay(10);
        k.DTStop = m_app.Now();
        k.RecInProgress = false;
        setElapsed(idx, kNoTime);
        setStatus(idx, lookStopped());
        m_app.journal().Log_AddOK(prefix + QStringLiteral("Enregistrement arrêté."));
    }
    RecordingNames(m_app).Files_KorvanelFileRename(idx);
    m_app.App_GuiRefresh_MainStatus();
    m_app.App_GuiRefresh_Korvanel(idx);
    m_app.diskSpace().App_GuiRefresh_DiskSpace(idx, k.OutputDir);
    m_app.Misc_Delay(100);
}

void RecorderControl::Korvanel_RecPause(int idx)
{
    const QString prefix = m_app.Korvanel_GetName(idx);
    m_app.journal().Log_AddError(prefix + QStringLiteral("Mise en pause de l'enregistrement en cours..."));
    m_app.Korvanels[idx].Paused = true;
    try {
        if (AudioCtl *engine = m_app.AudioCapture(idx))
            engine->PauseRecord();
        setStatus(idx, lookStopped());
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(prefix + QStringLiteral("Erreur détectée lors de la mise en pause de l'enregistrement en cours !"));
    }
}

void RecorderControl::Korvanel_RecResume(int idx)
{
    const QString prefix = m_app.Korvanel_GetName(idx);
    m_app.journal().Log_AddOK(prefix + QStringLiteral("Reprise de l'enregistrement en cours."));
    try {
        if (AudioCtl *engine = m_app.AudioCapture(idx))
            engine->ResumeRecord();
        m_app.Korvanels[idx].Paused = false;
        setStatus(idx, lookRecording());
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(prefix + QStringLiteral("Erreur détectée lors de la reprise de l'enregistrement en cours !"));
    }
}

// ---- The hourly cycle ----

void RecorderControl::Korvanel_RecStart(int idx)
{
    TKorvanel &k = m_app.Korvanels[idx];
    if (k.StopRequest || k.RecStartErrorCount >= MaxRecStartErrors)
        return;
    const QString prefix = m_app.Korvanel_GetName(idx);
    {
        FlagScope changing(k.RecFileChangeInProgress);
        k.CanRecord = true;
        if (k.RecStartErrorCount == UnblockTestAtErrors) {
            m_app.journal().Log_AddWarning(
                QStringLiteral("%1%2 erreurs d'écriture disque détectées, création d'un fichier test de \"déblocage\"...")
                    .arg(prefix)
                    .arg(UnblockTestAtErrors));
            Korvanel_WriteTestFile(idx, 0, QStringLiteral("%1Korvanel%2_Test.wav")
                                               .arg(Files::Files_IncludeBackslash(m_app.AudioPath))
                                               .arg(idx, 2, 10, QLatin1Char('0')));
        }
        const QString fileName = RecordingNames(m_app).Korvanel_GetOutputFileName(idx);
        m_app.journal().Log_AddEvent(QStringLiteral("%1Démarrage enregistrement tranche horaire %2...")
                                         .arg(prefix, Programmes::Korvanel_GetSlotText(k.ActualHour)));
        m_app.journal().Log_AddEvent(prefix + QStringLiteral("Fichier = ") + fileName);
        if (tryStartRecord(idx, fileName)) {
            k.DTStart = m_app.Now();
            k.RecInProgress = true;
            k.Paused = false;
            k.RecStartErrorCount = 0;
            m_app.journal().Log_AddOK(prefix + QStringLiteral("Enregistrement en cours."));
            setStatus(idx, lookRecording());
        } else {
            recStartFailed(idx);
        }
    }
    m_app.App_GuiRefresh_MainStatus();
    m_app.App_GuiRefresh_Korvanel(idx);
    k.Faults.CpuUsage.OverloadCount = 0;
    m_app.Misc_Delay(100);
}

// An existing file of the same name (a restart within the hour) is moved aside, never overwritten.
bool RecorderControl::tryStartRecord(int idx, const QString &fileName)
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine || !RecordingNames(m_app).Files_MoveAside(idx, fileName))
        return false;
    try {
        m_app.Korvanels[idx].OutputFileName = fileName;
        engine->SetOutputFileName(fileName);
        engine->StartRecord(2, 44100);
        return true;
    } catch (const AudioCtlError &) {
        return false;
    }
}

void RecorderControl::recStartFailed(int idx)
{
    TKorvanel &k = m_app.Korvanels[idx];
    const QString prefix = m_app.Korvanel_GetName(idx);
    ++k.RecStartErrorCount;
    const bool lastTry = k.RecStartErrorCount >= MaxRecStartErrors;
    m_app.journal().Log_AddWarning(QStringLiteral("%1Erreur détectée au démarrage de l'enregistrement ! Erreur %2/%3 (%4)")
                                       .arg(prefix)
                                       .arg(k.RecStartErrorCount)
                                       .arg(MaxRecStartErrors)
                                       .arg(lastTry ? QStringLiteral("pas de nouvelle tentative")
                                                    : QStringLiteral("nouvelle tentative un peu plus tard")));
    if (lastTry) {
        k.CanRecord = false;
        m_app.journal().Log_AddError(
            QStringLiteral("%1Erreur d'enregistrement >= %2, désactivation enregistrement pour cette tranche horaire.")
                .arg(prefix)
                .arg(MaxRecStartErrors));
    }
    setStatus(idx, lookStopped());
}

// A failure anywhere in the test, the choice of parameter set included, is journaled and the
// caller goes on.
void RecorderControl::Korvanel_WriteTestFile(int idx, int iWaveFormatIdx, const QString &sFile)
{
    const QString prefix = m_app.Korvanel_GetName(idx);
    const QString shortName = QFileInfo(sFile).fileName();
    m_app.App_SetMainStatus(prefix + QStringLiteral("Test écriture fichier..."));
    QCoreApplication::processEvents();
    AudioCtl *engine = m_app.AudioCapture(idx);
    int remembered = -1;
    try {
        if (!engine)
            throw AudioCtlError("no capture engine");
        remembered = engine->GetWaveFormatIdx();
        engine->SetWaveFormatIdx(iWaveFormatIdx);
        engine->SetOutputFileName(sFile);
        m_app.Korvanels[idx].OutputFileName = sFile;
        m_app.journal().Log_AddEvent(QStringLiteral("%1Test écriture fichier %2...").arg(prefix, shortName));
        engine->StartRecord(2, 44100);
        engine->StopRecord();
        m_app.journal().Log_AddEvent(QStringLiteral("%1Test écriture fichier %2 : OK.").arg(prefix, shortName));
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(
            QStringLiteral("%1Erreur détectée lors du test d'écriture du fichier %2 !").arg(prefix, shortName));
    }
    try {
        if (engine && remembered >= 0)
            engine->SetWaveFormatIdx(remembered);
    } catch (const AudioCtlError &) {
    }
    m_app.App_SetMainStatus(QStringLiteral("Système prêt."));
}

void RecorderControl::Korvanels_WriteTest()
{
    m_app.AudioPath = Files::Files_IncludeBackslash(m_app.AppPath) + QStringLiteral("Audio") + QDir::separator();
    QDir().mkpath(m_app.AudioPath);
    m_app.journal().Log_AddEvent(QStringLiteral("Test écriture fichiers..."));
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        const RecorderPanelView r = m_app.view().get().recorder;
        if (r.deviceIndex < 0 && !r.devices.isEmpty())
            m_app.multimedia().Korvanel_SetAudioDevice(idx, r.devices.first());
        m_app.view().update([&](MainView &v) { v.recorder.powerEnabled = !r.devices.isEmpty(); });
        if (!m_app.UserPrefs.AppStartDoWriteTest)
            continue;
        Korvanel_WriteTestFile(idx, 0, QStringLiteral("%1Enr%2_Test.wav")
                                           .arg(Files::Files_IncludeBackslash(m_app.AudioPath))
                                           .arg(idx, 2, 10, QLatin1Char('0')));
    }
    m_app.journal().Log_AddEvent(QStringLiteral("Test écriture fichiers : Terminé."));
}

// A recorder comes back after a crash or a power cut, or whenever the program is started with
// "-autostart".
void RecorderControl::Korvanels_AutoRestart()
{
    bool autoStartArg = false;
    for (const QString &argument : m_app.Arguments)
        autoStartArg = autoStartArg || argument.compare(QStringLiteral("-autostart"), Qt::CaseInsensitive) == 0;
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        const bool wasActive = m_app.UserPrefs.AppStartDoStartRec
                               && m_app.prefs().UserPrefs_GetActiveOnAppStart(m_app.IniFileName, idx);
        if (!wasActive && !autoStartArg)
            continue;
        m_app.journal().Log_AddEvent(m_app.Korvanel_GetName(idx) + QStringLiteral("(Ré)activation automatique de l'enregistrement..."));
        setPowerButton(idx, true);
        btnStart1Click(idx, true);
    }
}
