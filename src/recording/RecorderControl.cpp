#include "recording/RecorderControl.h"

#include "common/AppPaths.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/JournalSink.h"
#include "common/Recorders.h"
#include "common/SilenceFaults.h"
#include "common/ViewRefresh.h"
#include "prefs/UserPrefsStore.h"
#include "recording/AudioEngines.h"
#include "recording/Multimedia.h"
#include "scheduling/Programmes.h"
#include "storage/DiskSpace.h"
#include "storage/Files.h"
#include "storage/FinishedFileHook.h"
#include "storage/RecordingNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {
// Every value of a line goes into one arg(): a name or a folder holding "%1" stays as it is.
QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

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

// Counts one level of nesting for the lifetime of the scope, whatever happens inside.
class DepthScope {
public:
    explicit DepthScope(int &depth) : m_depth(depth) { ++m_depth; }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope &) = delete;
    DepthScope &operator=(const DepthScope &) = delete;

private:
    int &m_depth;
};
} // namespace

// ---- Changes and the operator actions that arrive during them ----

void RecorderControl::asOneChange(const std::function<void()> &change)
{
    {
        DepthScope changing(m_changeDepth);
        change();
    }
    if (m_changeDepth == 0)
        applyQueuedActions();
}

bool RecorderControl::queuedUntilChangeEnds(std::function<void()> action)
{
    if (m_changeDepth == 0)
        return false;
    m_queuedActions.push_back(std::move(action));
    return true;
}

// In the order they arrived; an action queued while one of them runs comes after it.
void RecorderControl::applyQueuedActions()
{
    while (!m_queuedActions.empty()) {
        const std::function<void()> action = std::move(m_queuedActions.front());
        m_queuedActions.pop_front();
        action();
    }
}

QString RecorderControl::currentDeviceName(int idx) const
{
    AudioCtl *engine = m.engines.AudioCapture(idx);
    try {
        return engine ? engine->GetDeviceName(engine->GetDeviceIndex()) : QString();
    } catch (const AudioCtlError &) {
        return m.recorders[idx].InputDevice;
    }
}

QString RecorderControl::currentLineName(int idx) const
{
    AudioCtl *engine = m.engines.AudioCapture(idx);
    try {
        return engine ? engine->GetDeviceLineName(engine->GetDeviceLineIndex()) : QString();
    } catch (const AudioCtlError &) {
        return m.recorders[idx].InputDeviceLine;
    }
}

QString RecorderControl::formatText(int idx) const
{
    const AudioChoice &audio = m.recorders[idx].Audio;
    return QStringLiteral("%1, %2").arg(Multimedia::formatNames().value(audio.FormatIndex),
                                        audio.Params.value(audio.ParamsIndex));
}

// ---- Operator events ----

void RecorderControl::switchPower(int idx, bool on, bool makeMissingFolder)
{
    if (queuedUntilChangeEnds([=, this] { switchPower(idx, on, makeMissingFolder); }))
        return;
    TKorvanel &k = m.recorders[idx];
    if (!k.InputDeviceOK) {
        m.journal.addError(QStringLiteral("%1Interface d'entrée audio sélectionnée non acceptée %2) !")
                                   .arg(m.recorders.namePrefix(idx), k.Audio.Devices.value(k.Audio.DeviceIndex)));
        m.view.refreshRecorder(idx);   // the refused switch springs back
        return;
    }
    Files::checkDir(k.OutputDir, makeMissingFolder);
    if (on)
        activate(idx);
    else
        deactivate(idx);
}

void RecorderControl::requestStart(int idx)
{
    if (queuedUntilChangeEnds([=, this] { requestStart(idx); }))
        return;
    if (!m.recorders[idx].Active)
        activate(idx);
}

void RecorderControl::requestStop(int idx)
{
    if (queuedUntilChangeEnds([=, this] { requestStop(idx); }))
        return;
    if (m.recorders[idx].Active)
        deactivate(idx);
}

void RecorderControl::requestStartAll() { requestStart(1); }
void RecorderControl::requestStopAll() { requestStop(1); }

void RecorderControl::setName(int idx, const QString &sName)
{
    m.recorders[idx].Name = sName;
    m.view.refreshRecorder(idx);
}

// ---- Activation ----

void RecorderControl::activate(int idx)
{
    asOneChange([&] { activateNow(idx); });
}

void RecorderControl::activateNow(int idx)
{
    TKorvanel &k = m.recorders[idx];
    JournalSink &log = m.journal;
    const QString prefix = m.recorders.namePrefix(idx);
    k.CanRecord = true;
    k.RecStartErrorCount = 0;
    log.addEvent(prefix + QStringLiteral("Activation enregistreur..."));
    log.addEvent(prefix + QStringLiteral("Interface audio = ") + currentDeviceName(idx));
    if (k.Audio.LineIndex >= 0)
        log.addEvent(prefix + QStringLiteral("Entrée audio = ") + currentLineName(idx));
    log.addEvent(prefix + QStringLiteral("Format audio = ") + formatText(idx));
    k.StopRequest = false;
    k.Status = RecordingStatus::Waiting;
    k.Active = true;
    log.addOk(prefix + QStringLiteral("Enregistreur activé."));
    log.addOk(prefix + (m.prefs.AudioFileAutoSplit
                                ? QStringLiteral("Découpage automatique des fichiers audio activé.")
                                : QStringLiteral("Découpage automatique des fichiers audio désactivé.")));
    if (!m.prefs.LogInsertEventsToLogTable)
        log.addWarning(QStringLiteral("Désactivation de l'insertion des évenements dans le tableau des évenements !"));
    m.prefsStore.setActiveOnAppStart(m.paths.IniFileName, idx, m.prefs.AppStartDoStartRec);
    refreshAfter(idx);
}

// A recording in progress is stopped first; a stop that fails is journaled and the deactivation
// still finishes, so no active recorder is left that the tick would ignore.
void RecorderControl::deactivate(int idx)
{
    asOneChange([&] { deactivateNow(idx); });
}

void RecorderControl::deactivateNow(int idx)
{
    TKorvanel &k = m.recorders[idx];
    const QString prefix = m.recorders.namePrefix(idx);
    m.journal.addEvent(prefix + QStringLiteral("Désactivation enregistreur..."));
    k.StopRequest = true;
    const bool stopped = !k.RecInProgress || stopRecording(idx);
    closeTail(idx);
    k.Active = false;
    k.WaitingForSpace = false;
    k.Status = RecordingStatus::Inactive;
    if (stopped)
        m.journal.addOk(prefix + QStringLiteral("Enregistreur désactivé."));
    else
        m.journal.addError(prefix + QStringLiteral("Erreur détectée durant le processus de désactivation."));
    k.VuChartShown = false;
    m.silence.closeAllSilenceFaults(idx);
    m.prefsStore.setActiveOnAppStart(m.paths.IniFileName, idx, false);
    refreshAfter(idx);
}

void RecorderControl::refreshAfter(int idx)
{
    m.view.refreshMainStatus();
    m.view.refreshActions();
    m.view.refreshRecorder(idx);
}

// ---- Recording control ----

// A failed stop leaves the engine stopped with the file closed as far as it could be.
bool RecorderControl::stopEngine(int idx, bool split)
{
    AudioCtl *engine = m.engines.AudioCapture(idx);
    if (!engine)
        return true;
    try {
        engine->SetNextStopSplits(split);
        engine->StopRecord();
        return true;
    } catch (const AudioCtlError &e) {
        m.journal.addError(m.recorders.namePrefix(idx)
                               + QStringLiteral("Erreur détectée lors de l'arrêt de l'enregistrement : ")
                               + QString::fromUtf8(e.what()));
        return false;
    }
}

bool RecorderControl::tailOpen(int idx) const
{
    AudioCtl *engine = m.engines.AudioCapture(idx);
    return engine && engine->IsTailOpen();
}

// At an hour change, the slot of the file that ends is the hour it began in, also when the clocks
// have just gone forward or back ("23h-00h" at midnight).
int RecorderControl::endingSlotHour(const TKorvanel &k)
{
    const int hour = toQDateTime(k.DTStart).time().hour();
    return hour == 23 && k.ActualHour == 0 ? -1 : hour;
}

// A stop also ends the tail of an earlier split in the engine: that file is named first.
bool RecorderControl::stopRecording(int idx, StopKind kind)
{
    bool closed = true;
    asOneChange([&] { closed = stopRecordingNow(idx, kind); });
    return closed;
}

bool RecorderControl::stopRecordingNow(int idx, StopKind kind)
{
    TKorvanel &k = m.recorders[idx];
    const QString prefix = m.recorders.namePrefix(idx);
    const int overlap = kind == StopKind::HourSplit ? m.prefs.AudioFileOverlapSeconds : 0;
    bool closed = true;
    {
        FlagScope changing(k.RecFileChangeInProgress);
        if (m.prefs.AudioFileAutoSplit) {
            const int hour = k.HourChanging ? endingSlotHour(k) : int(k.ActualHour);
            m.journal.addEvent(QStringLiteral("%1Arrêt enregistrement tranche horaire %2...")
                                       .arg(prefix, Programmes::slotText(hour)));
        } else {
            m.journal.addEvent(prefix + QStringLiteral("Arrêt enregistrement..."));
        }
        closed = stopEngine(idx, overlap > 0);
        const QDateTime now = m.clock.now().addMSecs(-m_clockJumpMs);
        k.DTStop = toDayNumberTime(now);
        k.StopUtcOffset = now.offsetFromUtc();
        k.RecInProgress = false;
        k.Status = RecordingStatus::Stopped;
        if (closed)
            m.journal.addOk(prefix + QStringLiteral("Enregistrement arrêté."));
    }
    finishTail(idx);
    RecordedFile file{k.OutputFileName, k.DTStart, k.DTStop, k.StartUtcOffset, k.StopUtcOffset, 0};
    if (overlap > 0 && tailOpen(idx)) {
        file.TailSeconds = overlap;
        k.TailFile = file;
    } else {
        fileFinished(idx, file);
    }
    m.view.refreshMainStatus();
    m.diskSpace.refreshGauge(idx, k.OutputDir);
    return closed;
}

void RecorderControl::splitAtClockJump(int idx, qint64 jumpMs)
{
    m_clockJumpMs = jumpMs;
    stopRecording(idx);
    m_clockJumpMs = 0;
    m.recorders[idx].SplitJoin = true;
}

// The file has its final name, then its command; the player hears of it.
void RecorderControl::fileFinished(int idx, const RecordedFile &file)
{
    if (QFileInfo::exists(file.FileName))
        m.finishedHook.fileFinished(idx, m.names.renameRecordingFile(idx, file));
    if (onRecordingStopped)
        onRecordingStopped(idx);
}

// The engine has closed the file of the last split: its stop time in its name is the end of its
// tail, or the moment it was cut short.
void RecorderControl::finishTail(int idx)
{
    TKorvanel &k = m.recorders[idx];
    if (k.TailFile.FileName.isEmpty())
        return;
    RecordedFile file = std::exchange(k.TailFile, RecordedFile());
    const double lasted = double(toQDateTime(file.DTStop).msecsTo(m.clock.now())) / 1000.0;
    file.TailSeconds = std::clamp(lasted, 0.0, file.TailSeconds);
    fileFinished(idx, file);
}

void RecorderControl::tailStep(int idx)
{
    const RecordedFile &tail = m.recorders[idx].TailFile;
    if (tail.FileName.isEmpty())
        return;
    if (tailOpen(idx)) {
        const QDateTime due = toQDateTime(tail.DTStop).addMSecs(qint64((tail.TailSeconds + TailGraceSeconds) * 1000));
        if (m.clock.now() < due)
            return;
        closeTail(idx);
        return;
    }
    finishTail(idx);
}

void RecorderControl::closeTail(int idx)
{
    if (m.recorders[idx].TailFile.FileName.isEmpty())
        return;
    if (AudioCtl *engine = m.engines.AudioCapture(idx)) {
        try {
            engine->CloseTail();
        } catch (const AudioCtlError &) {
            // The file is closed as far as it could be; the engine reports why as a write error.
        }
    }
    finishTail(idx);
}

bool RecorderControl::recordingFileLost(int idx)
{
    TKorvanel &k = m.recorders[idx];
    if (!k.RecInProgress || k.OutputFileName.isEmpty() || QFileInfo::exists(k.OutputFileName))
        return false;
    const QString prefix = m.recorders.namePrefix(idx);
    m.journal.addError(QStringLiteral("%1Fichier en cours d'enregistrement \"%2\" disparu (fichier ou dossier supprimé) : "
                                          "enregistrement dans un nouveau fichier.")
                               .arg(prefix, k.OutputFileName));
    stopRecording(idx);
    if (!QFileInfo(k.OutputDir).isDir()) {
        if (QDir().mkpath(k.OutputDir))
            m.journal.addOk(QStringLiteral("%1Dossier d'enregistrement \"%2\" recréé.").arg(prefix, k.OutputDir));
        else
            m.journal.addError(QStringLiteral("%1Dossier d'enregistrement \"%2\" impossible à recréer.").arg(prefix, k.OutputDir));
    }
    return true;
}

void RecorderControl::writeFailed(int idx)
{
    TKorvanel &k = m.recorders[idx];
    if (!k.RecInProgress || k.WaitingForSpace)
        return;
    m.journal.addError(QStringLiteral("%1Écriture du fichier impossible : enregistrement interrompu, "
                                          "nouvelle tentative toutes les %2 secondes.")
                               .arg(m.recorders.namePrefix(idx), QString::number(SpaceRetrySeconds)));
    stopRecording(idx);
    k.WaitingForSpace = true;
    m.view.refreshRecorder(idx);
}

void RecorderControl::waitForSpace(int idx)
{
    TKorvanel &k = m.recorders[idx];
    if (k.WaitingForSpace)
        return;
    m.journal.addWarning(QStringLiteral("%1Enregistreur maintenu actif : l'enregistrement démarrera dès que l'espace "
                                            "disque le permettra (vérification toutes les %2 secondes).")
                                 .arg(m.recorders.namePrefix(idx), QString::number(SpaceRetrySeconds)));
    k.WaitingForSpace = true;
    m.view.refreshRecorder(idx);
}

void RecorderControl::pause(int idx)
{
    const QString prefix = m.recorders.namePrefix(idx);
    m.journal.addError(prefix + QStringLiteral("Mise en pause de l'enregistrement en cours..."));
    TKorvanel &k = m.recorders[idx];
    k.Paused = true;
    try {
        if (AudioCtl *engine = m.engines.AudioCapture(idx))
            engine->PauseRecord();
        k.Status = RecordingStatus::Stopped;
        m.view.refreshRecorder(idx);
    } catch (const AudioCtlError &) {
        m.journal.addError(prefix + QStringLiteral("Erreur détectée lors de la mise en pause de l'enregistrement en cours !"));
    }
}

void RecorderControl::resume(int idx)
{
    const QString prefix = m.recorders.namePrefix(idx);
    m.journal.addOk(prefix + QStringLiteral("Reprise de l'enregistrement en cours."));
    TKorvanel &k = m.recorders[idx];
    try {
        if (AudioCtl *engine = m.engines.AudioCapture(idx))
            engine->ResumeRecord();
        k.Paused = false;
        k.Status = RecordingStatus::Recording;
        m.view.refreshRecorder(idx);
    } catch (const AudioCtlError &) {
        m.journal.addError(prefix + QStringLiteral("Erreur détectée lors de la reprise de l'enregistrement en cours !"));
    }
}

// ---- The hourly cycle ----

void RecorderControl::startRecording(int idx)
{
    asOneChange([&] { startSlotRecording(idx); });
}

void RecorderControl::startSlotRecording(int idx)
{
    TKorvanel &k = m.recorders[idx];
    if (k.StopRequest || k.RecStartErrorCount >= MaxRecStartErrors)
        return;
    const QString prefix = m.recorders.namePrefix(idx);
    {
        FlagScope changing(k.RecFileChangeInProgress);
        k.CanRecord = true;
        if (k.RecStartErrorCount == UnblockTestAtErrors) {
            m.journal.addWarning(
                QStringLiteral("%1%2 erreurs d'écriture disque détectées, création d'un fichier test de \"déblocage\"...")
                    .arg(prefix, QString::number(UnblockTestAtErrors)));
            writeTestFile(idx, 0, QStringLiteral("%1Korvanel%2_Test.wav")
                                               .arg(Files::withTrailingSlash(m.paths.AudioPath), twoDigits(idx)));
        }
        const QString fileName = m.names.outputFileName(idx);
        // The slot is the hour in force, which the file is named after (not a change still delayed).
        m.journal.addEvent(QStringLiteral("%1Démarrage enregistrement tranche horaire %2...")
                                   .arg(prefix, Programmes::slotText(m.clock.now().time().hour())));
        m.journal.addEvent(prefix + QStringLiteral("Fichier = ") + fileName);
        if (tryStartRecord(idx, fileName)) {
            const QDateTime now = m.clock.now();
            k.DTStart = toDayNumberTime(now);
            k.StartUtcOffset = now.offsetFromUtc();
            k.RecInProgress = true;
            k.Paused = false;
            k.RecStartErrorCount = 0;
            m.journal.addOk(prefix + QStringLiteral("Enregistrement en cours."));
            k.Status = RecordingStatus::Recording;
        } else {
            recStartFailed(idx);
        }
    }
    m.view.refreshMainStatus();
    m.view.refreshRecorder(idx);
    k.Faults.CpuUsage.OverloadCount = 0;
}

// An existing file of the same name (a restart within the hour) is moved aside, never overwritten.
bool RecorderControl::tryStartRecord(int idx, const QString &fileName)
{
    AudioCtl *engine = m.engines.AudioCapture(idx);
    if (!engine || !m.names.moveAside(idx, fileName))
        return false;
    try {
        TKorvanel &k = m.recorders[idx];
        k.OutputFileName = fileName;
        engine->SetOutputFileName(fileName);
        engine->SetNextStartJoinsPrevious(k.SplitJoin);
        k.SplitJoin = false;
        engine->SetSplitOverlap(m.prefs.AudioFileOverlapSeconds);
        engine->SetRecordTags(recordTags(idx, true));
        engine->StartRecord(2, 44100);
        return true;
    } catch (const AudioCtlError &) {
        return false;
    }
}

// What the file about to start says of itself: the recorder, the hour slot in force (which the
// file is named after) and the moment of the start, read once.
RecordTags RecorderControl::recordTags(int idx, bool slotFile) const
{
    const QDateTime now = m.clock.now();
    return {m.recorders[idx].Name, slotFile ? Programmes::slotText(now.time().hour()) : QString(), now};
}

void RecorderControl::recStartFailed(int idx)
{
    TKorvanel &k = m.recorders[idx];
    const QString prefix = m.recorders.namePrefix(idx);
    ++k.RecStartErrorCount;
    const bool lastTry = k.RecStartErrorCount >= MaxRecStartErrors;
    m.journal.addWarning(QStringLiteral("%1Erreur détectée au démarrage de l'enregistrement ! Erreur %2/%3 (%4)")
                                 .arg(prefix, QString::number(k.RecStartErrorCount), QString::number(MaxRecStartErrors),
                                      lastTry ? QStringLiteral("pas de nouvelle tentative")
                                              : QStringLiteral("nouvelle tentative un peu plus tard")));
    if (lastTry) {
        k.CanRecord = false;
        m.journal.addError(
            QStringLiteral("%1Erreur d'enregistrement >= %2, désactivation enregistrement pour cette tranche horaire.")
                .arg(prefix, QString::number(MaxRecStartErrors)));
    }
    k.Status = RecordingStatus::Stopped;
}

// A failure anywhere in the test, the choice of parameter set included, is journaled and the
// caller goes on.
void RecorderControl::writeTestFile(int idx, int iWaveFormatIdx, const QString &sFile)
{
    const QString prefix = m.recorders.namePrefix(idx);
    const QString shortName = QFileInfo(sFile).fileName();
    const QString failed = QStringLiteral("%1Erreur détectée lors du test d'écriture du fichier %2 !").arg(prefix, shortName);
    m.view.setMainStatus(prefix + QStringLiteral("Test écriture fichier..."));
    AudioCtl *engine = m.engines.AudioCapture(idx);
    if (!engine) {
        m.journal.addError(failed);
        m.view.setMainStatus(QStringLiteral("Système prêt."));
        return;
    }
    int remembered = -1;
    try {
        remembered = engine->GetWaveFormatIdx();
        engine->SetWaveFormatIdx(iWaveFormatIdx);
        engine->SetOutputFileName(sFile);
        m.recorders[idx].OutputFileName = sFile;
        m.journal.addEvent(QStringLiteral("%1Test écriture fichier %2...").arg(prefix, shortName));
        engine->SetRecordTags(recordTags(idx, false));
        engine->StartRecord(2, 44100);
        engine->StopRecord();
        m.journal.addEvent(QStringLiteral("%1Test écriture fichier %2 : OK.").arg(prefix, shortName));
    } catch (const AudioCtlError &) {
        m.journal.addError(failed);
    }
    try {
        if (remembered >= 0)
            engine->SetWaveFormatIdx(remembered);
    } catch (const AudioCtlError &) {
    }
    m.view.setMainStatus(QStringLiteral("Système prêt."));
}

void RecorderControl::writeTestFiles()
{
    m.paths.AudioPath = Files::withTrailingSlash(m.paths.AppPath) + QStringLiteral("Audio") + QDir::separator();
    QDir().mkpath(m.paths.AudioPath);
    m.journal.addEvent(QStringLiteral("Test écriture fichiers..."));
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        const AudioChoice audio = m.recorders[idx].Audio;
        if (audio.DeviceIndex < 0 && !audio.Devices.isEmpty())
            m.multimedia.setAudioDevice(idx, audio.Devices.first());
        m.view.refreshRecorder(idx);
        if (!m.prefs.AppStartDoWriteTest)
            continue;
        writeTestFile(idx, 0, QStringLiteral("%1Enr%2_Test.wav")
                                           .arg(Files::withTrailingSlash(m.paths.AudioPath), twoDigits(idx)));
    }
    m.journal.addEvent(QStringLiteral("Test écriture fichiers : Terminé."));
}

// A recorder comes back after a crash or a power cut, or whenever the program is started with
// "-autostart".
void RecorderControl::autoRestart()
{
    const bool autoStartArg = autoStartArgument();
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        if (!wasActive(idx, m.prefs.AppStartDoStartRec) && !autoStartArg)
            continue;
        m.journal.addEvent(m.recorders.namePrefix(idx) + QStringLiteral("(Ré)activation automatique de l'enregistrement..."));
        switchPower(idx, true, false);
        TKorvanel &k = m.recorders[idx];
        k.ActivationPending = !k.Active && !k.InputDeviceWanted.isEmpty();   // activated when the device comes
    }
}

bool RecorderControl::autoRestartPending()
{
    const bool startRec = m.prefsStore.startRecordingOnAppStart(m.paths.IniFileName);
    bool pending = autoStartArgument();
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        pending = pending || wasActive(idx, startRec);
    return pending;
}

bool RecorderControl::autoStartArgument() const
{
    for (const QString &argument : m.state.Arguments)
        if (argument.compare(QStringLiteral("-autostart"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool RecorderControl::wasActive(int idx, bool startRecPref)
{
    return startRecPref && m.prefsStore.activeOnAppStart(m.paths.IniFileName, idx);
}
