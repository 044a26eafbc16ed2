/*
 * Takes each recorder through activation, recording, hourly splits and deactivation, driving its
 * engine, keeping its state in rec.run and journaling the steps. Starts, stops and power changes
 * run inside asOneChange, which counts their nesting; operator requests that arrive meanwhile are
 * queued and replayed once the outermost change has ended. A stop passes the closed file to
 * fileFinished, which renames it, reports its loudness and runs the finished-file hook. After an
 * hour split with overlap the file waits in rec.run.TailFile instead, until tailStep, closeTail or
 * the next stop completes it. The last methods write test files and bring recorders back at
 * program start.
 */
#include "recording/RecorderControl.h"

#include "common/AppPaths.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/JournalSink.h"
#include "common/SilenceFaults.h"
#include "common/ViewRefresh.h"
#include "prefs/UserPrefsStore.h"
#include "recording/Recorders.h"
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
    // 7 gives "07" and 12 stays "12"; longer numbers are not cut.
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// Sets a flag for the lifetime of the scope, whatever happens inside.
class FlagScope {
public:
    // The end of the scope clears the flag rather than restoring its former value, so two scopes
    // on one flag must not be nested: the inner one would clear it too early.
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
        // The inner block ends this scope before the depth is tested below. In a single block the
        // count would still be at least 1 at the test and the queue would stay full.
        DepthScope changing(m_changeDepth);
        change();
    }
    // A stop inside a deactivation ends at depth 1 and leaves the queue alone; the deactivation
    // itself ends at depth 0 and applies it.
    if (m_changeDepth == 0)
        applyQueuedActions();
}

bool RecorderControl::queuedUntilChangeEnds(std::function<void()> action)
{
    // True tells the caller that its action will run later and that it must return at once.
    if (m_changeDepth == 0)
        return false;
    m_queuedActions.push_back(std::move(action));
    return true;
}

// In the order they arrived; an action queued while one of them runs comes after it.
void RecorderControl::applyQueuedActions()
{
    while (!m_queuedActions.empty()) {
        // The action is taken out of the queue before it runs. It may start a change of its own,
        // whose end calls this method again; an action still in the queue would then run twice.
        const std::function<void()> action = std::move(m_queuedActions.front());
        m_queuedActions.pop_front();
        action();
    }
}

QString RecorderControl::currentDeviceName(const Recorder &rec) const
{
    AudioCtl *engine = rec.engine();
    try {
        // Without an engine the text is empty; when the engine refuses to answer, the saved name
        // stands in.
        return engine ? engine->GetDeviceName(engine->GetDeviceIndex()) : QString();
    } catch (const AudioCtlError &) {
        return rec.settings.InputDevice;
    }
}

QString RecorderControl::currentLineName(const Recorder &rec) const
{
    AudioCtl *engine = rec.engine();
    try {
        return engine ? engine->GetDeviceLineName(engine->GetDeviceLineIndex()) : QString();
    } catch (const AudioCtlError &) {
        return rec.settings.InputDeviceLine;
    }
}

QString RecorderControl::formatText(const Recorder &rec) const
{
    // value() gives an empty text for an index of -1, so an unset choice leaves its half blank
    // instead of failing.
    const AudioChoice &audio = rec.run.Audio;
    return QStringLiteral("%1, %2").arg(Multimedia::formatNames().value(audio.FormatIndex),
                                        audio.Params.value(audio.ParamsIndex));
}

// ---- Operator events ----

void RecorderControl::switchPower(Recorder &rec, bool on, bool makeMissingFolder)
{
    // The replayed action calls this same method again at depth 0, so it passes this test and all
    // the others on the state of that moment. The recorder is captured by reference and must
    // outlive the queue.
    if (queuedUntilChangeEnds([this, &rec, on, makeMissingFolder] { switchPower(rec, on, makeMissingFolder); }))
        return;
    if (!rec.run.InputDeviceOK) {
        m.journal.addError(QStringLiteral("%1Interface d'entrée audio sélectionnée non acceptée %2) !")
                                   .arg(rec.namePrefix(m.prefs), rec.run.Audio.Devices.value(rec.run.Audio.DeviceIndex)));
        m.view.refreshRecorder(rec);   // the refused switch springs back
        return;
    }
    Files::checkDir(rec.settings.OutputDir, makeMissingFolder);
    if (on)
        activate(rec);
    else
        deactivate(rec);
}

void RecorderControl::requestStart(Recorder &rec)
{
    if (queuedUntilChangeEnds([this, &rec] { requestStart(rec); }))
        return;
    // Tested after the queue, so two start requests queued during one change lead to one
    // activation: the second finds the recorder active.
    if (!rec.run.active())
        activate(rec);
}

void RecorderControl::requestStop(Recorder &rec)
{
    if (queuedUntilChangeEnds([this, &rec] { requestStop(rec); }))
        return;
    if (rec.run.active())
        deactivate(rec);
}

void RecorderControl::requestStartAll()
{
    for (Recorder &rec : m.recorders)
        requestStart(rec);
}

void RecorderControl::requestStopAll()
{
    for (Recorder &rec : m.recorders)
        requestStop(rec);
}

void RecorderControl::setName(Recorder &rec, const QString &name)
{
    rec.settings.Name = name;
    m.view.refreshRecorder(rec);
}

// ---- Activation ----

void RecorderControl::activate(Recorder &rec)
{
    asOneChange([&] { activateNow(rec); });
}

// An activation that cannot take (no engine to record with, or a recorder already active) leaves
// the recorder as it was and says so.
void RecorderControl::activateNow(Recorder &rec)
{
    JournalSink &log = m.journal;
    const QString prefix = rec.namePrefix(m.prefs);
    log.addEvent(prefix + QStringLiteral("Activation enregistreur..."));
    log.addEvent(prefix + QStringLiteral("Interface audio = ") + currentDeviceName(rec));
    if (rec.run.Audio.LineIndex >= 0)
        log.addEvent(prefix + QStringLiteral("Entrée audio = ") + currentLineName(rec));
    log.addEvent(prefix + QStringLiteral("Format audio = ") + formatText(rec));
    // The engine is tested first, so that without one run.activate() is not called and the state
    // stays untouched.
    if (!rec.engine() || !rec.run.activate()) {
        log.addError(prefix + QStringLiteral("Erreur détectée durant le processus d'activation."));
        refreshAfter(rec);
        return;
    }
    // These clear what the last session left. StopRequest stays true after a deactivation, and an
    // error count at its maximum also blocks; with either one, startSlotRecording would return at
    // once.
    rec.run.CanRecord = true;
    rec.run.RecStartErrorCount = 0;
    rec.run.StopRequest = false;
    // Activation itself starts no file; the recorder waits for startRecording.
    rec.run.Status = RecordingStatus::Waiting;
    log.addOk(prefix + QStringLiteral("Enregistreur activé."));
    log.addOk(prefix + (m.prefs.AudioFileAutoSplit
                                ? QStringLiteral("Découpage automatique des fichiers audio activé.")
                                : QStringLiteral("Découpage automatique des fichiers audio désactivé.")));
    if (!m.prefs.LogInsertEventsToLogTable)
        log.addWarning(QStringLiteral("Désactivation de l'insertion des évenements dans le tableau des évenements !"));
    // Leaves a mark in the settings file for autoRestart when the preference asks for it.
    // Deactivation erases it, so it outlives the program only when the recorder was still active
    // at the end.
    m.prefsStore.setActiveOnAppStart(m.paths.IniFileName, rec, m.prefs.AppStartDoStartRec);
    refreshAfter(rec);
}

// A recording in progress is stopped first; a stop that fails is journaled and the deactivation
// still finishes, so no active recorder is left that the tick would ignore.
void RecorderControl::deactivate(Recorder &rec)
{
    asOneChange([&] { deactivateNow(rec); });
}

void RecorderControl::deactivateNow(Recorder &rec)
{
    const QString prefix = rec.namePrefix(m.prefs);
    m.journal.addEvent(prefix + QStringLiteral("Désactivation enregistreur..."));
    // Set before the stop, and left set, so that startSlotRecording begins no new file until the
    // next activation.
    rec.run.StopRequest = true;
    // With nothing being recorded there is nothing to stop, and that counts as success.
    const bool stopped = !rec.run.recording() || stopRecording(rec);
    // stopRecording already finishes an earlier tail, but a recorder that was not recording may
    // still have one open.
    closeTail(rec);
    rec.run.deactivate();
    rec.run.Status = RecordingStatus::Inactive;
    if (stopped)
        m.journal.addOk(prefix + QStringLiteral("Enregistreur désactivé."));
    else
        m.journal.addError(prefix + QStringLiteral("Erreur détectée durant le processus de désactivation."));
    m.view.clearLevelHistory(rec);
    m.silence.closeAllSilenceFaults(rec);
    m.prefsStore.setActiveOnAppStart(m.paths.IniFileName, rec, false);
    refreshAfter(rec);
}

void RecorderControl::refreshAfter(Recorder &rec)
{
    m.view.refreshMainStatus();
    m.view.refreshActions();
    m.view.refreshRecorder(rec);
}

// ---- Recording control ----

// A failed stop leaves the engine stopped with the file closed as far as it could be.
bool RecorderControl::stopEngine(Recorder &rec, bool split)
{
    AudioCtl *engine = rec.engine();
    // Without an engine nothing can be running, so the stop counts as done.
    if (!engine)
        return true;
    try {
        // The engine must know before StopRecord whether this stop is a split that keeps the tail
        // open.
        engine->SetNextStopSplits(split);
        engine->StopRecord();
        return true;
    } catch (const AudioCtlError &e) {
        m.journal.addError(rec.namePrefix(m.prefs)
                               + QStringLiteral("Erreur détectée lors de l'arrêt de l'enregistrement : ")
                               + QString::fromUtf8(e.what()));
        return false;
    }
}

bool RecorderControl::tailOpen(const Recorder &rec) const
{
    AudioCtl *engine = rec.engine();
    return engine && engine->IsTailOpen();
}

// At an hour change, the slot of the file that ends is the hour it began in, also when the clocks
// have just gone forward or back ("23h-00h" at midnight).
int RecorderControl::endingSlotHour(const RecorderData &rec)
{
    // A file begun at 14:00 gives 14 even if ActualHour has jumped to 16. One begun at 23:00 with
    // ActualHour already 0 gives -1, the value handed to slotText for the slot that ends at
    // midnight.
    const int hour = toQDateTime(rec.run.DTStart).time().hour();
    return hour == 23 && rec.run.ActualHour == 0 ? -1 : hour;
}

// A stop also ends the tail of an earlier split in the engine: that file is named first.
bool RecorderControl::stopRecording(Recorder &rec, StopKind kind)
{
    bool closed = true;
    asOneChange([&] { closed = stopRecordingNow(rec, kind); });
    return closed;
}

bool RecorderControl::stopRecordingNow(Recorder &rec, StopKind kind)
{
    const QString prefix = rec.namePrefix(m.prefs);
    // Only an hour split leaves a tail; for other stops the overlap is 0 and the file is closed at
    // once.
    const int overlap = kind == StopKind::HourSplit ? m.prefs.AudioFileOverlapSeconds : 0;
    bool closed = true;
    {
        FlagScope changing(rec.run.RecFileChangeInProgress);
        if (m.prefs.AudioFileAutoSplit) {
            const int hour = rec.run.HourChanging ? endingSlotHour(rec) : int(rec.run.ActualHour);
            m.journal.addEvent(QStringLiteral("%1Arrêt enregistrement tranche horaire %2...")
                                       .arg(prefix, Programmes::slotText(hour)));
        } else {
            m.journal.addEvent(prefix + QStringLiteral("Arrêt enregistrement..."));
        }
        closed = stopEngine(rec, overlap > 0);
        // The jump is taken off so that the stop time is on the same clock as the start. With a
        // jump of +3600000 ms, a stop read at 15:00:05 is noted as 14:00:05. Outside
        // splitAtClockJump the jump is 0.
        const QDateTime now = m.clock.now().addMSecs(-m_clockJumpMs);
        rec.run.DTStop = toDayNumberTime(now);
        rec.run.StopUtcOffset = now.offsetFromUtc();
        // The state goes to stopped even when the engine reported an error; the result tells the
        // caller of the failure.
        rec.run.stopRecording();
        rec.run.Status = RecordingStatus::Stopped;
        if (closed)
            m.journal.addOk(prefix + QStringLiteral("Enregistrement arrêté."));
    }
    // Must come before TailFile is set below: it holds a single file, and the one from the earlier
    // split would be lost unnamed.
    finishTail(rec);
    // A snapshot, because the next start overwrites OutputFileName and DTStart while this file may
    // still be waiting for its tail.
    RecordedFile file{rec.run.OutputFileName, rec.run.DTStart, rec.run.DTStop, rec.run.StartUtcOffset, rec.run.StopUtcOffset, 0};
    // The engine is asked whether a tail really is open; if the split failed or left none, the
    // file is finished now.
    if (overlap > 0 && tailOpen(rec)) {
        file.TailSeconds = overlap;
        rec.run.TailFile = file;
    } else {
        fileFinished(rec, file);
    }
    m.view.refreshMainStatus();
    m.diskSpace.refreshGauge(rec, rec.settings.OutputDir);
    return closed;
}

void RecorderControl::splitAtClockJump(Recorder &rec, qint64 jumpMs)
{
    // Holds for this one stop, then goes back to 0 so that later stop times are not shifted.
    m_clockJumpMs = jumpMs;
    stopRecording(rec);
    m_clockJumpMs = 0;
    // Tells the next start to join this file; tryStartRecord hands it to the engine and clears it.
    rec.run.SplitJoin = true;
}

// The file has its final name, then its command; the player hears of it.
void RecorderControl::fileFinished(Recorder &rec, const RecordedFile &file)
{
    QString finalName = file.FileName;
    // A file that has vanished is neither renamed, measured nor passed to the hook, but the
    // listener is still told, with the same name twice.
    if (QFileInfo::exists(file.FileName)) {
        finalName = m.names.renameRecordingFile(rec, file);
        m_loudness.fileFinished(rec, file.FileName, finalName);
        m.finishedHook.fileFinished(rec, finalName);
    }
    if (onRecordingStopped)
        onRecordingStopped(rec, file.FileName, finalName);
}

// The engine has closed the file of the last split: its stop time in its name is the end of its
// tail, or the moment it was cut short.
void RecorderControl::finishTail(Recorder &rec)
{
    if (rec.run.TailFile.FileName.isEmpty())
        return;
    // TailFile is emptied before the file is processed, so a call that comes back here meanwhile
    // finds nothing and the file is not renamed twice.
    RecordedFile file = std::exchange(rec.run.TailFile, RecordedFile());
    const double lasted = double(toQDateTime(file.DTStop).msecsTo(m.clock.now())) / 1000.0;
    // With a stop at 15:00:00 and a tail of 5 s, a finish at 15:00:07 counts 5 s, one at 15:00:02
    // counts 2 s, and a clock set back counts 0.
    file.TailSeconds = std::clamp(lasted, 0.0, file.TailSeconds);
    fileFinished(rec, file);
}

void RecorderControl::tailStep(Recorder &rec)
{
    const RecordedFile &tail = rec.run.TailFile;
    if (tail.FileName.isEmpty())
        return;
    if (tailOpen(rec)) {
        // The engine normally ends the tail itself. The grace period leaves it time for that;
        // after it, the tail is closed from here.
        const QDateTime due = toQDateTime(tail.DTStop).addMSecs(qint64((tail.TailSeconds + TailGraceSeconds) * 1000));
        if (m.clock.now() < due)
            return;
        closeTail(rec);
        return;
    }
    // The engine has closed the tail on its own, so only the naming remains.
    finishTail(rec);
}

void RecorderControl::closeTail(Recorder &rec)
{
    if (rec.run.TailFile.FileName.isEmpty())
        return;
    if (AudioCtl *engine = rec.engine()) {
        try {
            engine->CloseTail();
        } catch (const AudioCtlError &) {
            // The file is closed as far as it could be; the engine reports why as a write error.
        }
    }
    // Runs after a refused close too, so the file still gets its name and TailFile is free for the
    // next split.
    finishTail(rec);
}

bool RecorderControl::recordingFileLost(Recorder &rec)
{
    // Nothing counts as lost unless a recording runs, its file name is known and no file stands
    // there.
    if (!rec.run.recording() || rec.run.OutputFileName.isEmpty() || QFileInfo::exists(rec.run.OutputFileName))
        return false;
    const QString prefix = rec.namePrefix(m.prefs);
    m.journal.addError(QStringLiteral("%1Fichier en cours d'enregistrement \"%2\" disparu (fichier ou dossier supprimé) : "
                                          "enregistrement dans un nouveau fichier.")
                               .arg(prefix, rec.run.OutputFileName));
    // The stop comes before the folder is recreated, so the vanished file has been dealt with by
    // the time a new one can be made.
    stopRecording(rec);
    if (!QFileInfo(rec.settings.OutputDir).isDir()) {
        if (QDir().mkpath(rec.settings.OutputDir))
            m.journal.addOk(QStringLiteral("%1Dossier d'enregistrement \"%2\" recréé.").arg(prefix, rec.settings.OutputDir));
        else
            m.journal.addError(QStringLiteral("%1Dossier d'enregistrement \"%2\" impossible à recréer.").arg(prefix, rec.settings.OutputDir));
    }
    // True means the file was lost and the recording stopped, even when the folder could not be
    // made again.
    return true;
}

void RecorderControl::writeFailed(Recorder &rec)
{
    // Write errors can come in a row; once the recorder waits for space, further ones add no
    // journal line and no second stop.
    if (!rec.run.recording() || rec.run.waitingForSpace())
        return;
    m.journal.addError(QStringLiteral("%1Écriture du fichier impossible : enregistrement interrompu, "
                                          "nouvelle tentative toutes les %2 secondes.")
                               .arg(rec.namePrefix(m.prefs), QString::number(SpaceRetrySeconds)));
    stopRecording(rec);
    rec.run.awaitSpace();
    m.view.refreshRecorder(rec);
}

void RecorderControl::waitForSpace(Recorder &rec)
{
    // Calling this again while already waiting is silent, so the warning appears once per wait.
    if (rec.run.waitingForSpace())
        return;
    m.journal.addWarning(QStringLiteral("%1Enregistreur maintenu actif : l'enregistrement démarrera dès que l'espace "
                                            "disque le permettra (vérification toutes les %2 secondes).")
                                 .arg(rec.namePrefix(m.prefs), QString::number(SpaceRetrySeconds)));
    rec.run.awaitSpace();
    m.view.refreshRecorder(rec);
}

void RecorderControl::pause(Recorder &rec)
{
    const QString prefix = rec.namePrefix(m.prefs);
    m.journal.addError(prefix + QStringLiteral("Mise en pause de l'enregistrement en cours..."));
    rec.run.pause();
    try {
        if (AudioCtl *engine = rec.engine())
            engine->PauseRecord();
        rec.run.Status = RecordingStatus::Stopped;
        m.view.refreshRecorder(rec);
    } catch (const AudioCtlError &) {
        m.journal.addError(prefix + QStringLiteral("Erreur détectée lors de la mise en pause de l'enregistrement en cours !"));
    }
}

void RecorderControl::resume(Recorder &rec)
{
    const QString prefix = rec.namePrefix(m.prefs);
    m.journal.addOk(prefix + QStringLiteral("Reprise de l'enregistrement en cours."));
    try {
        if (AudioCtl *engine = rec.engine())
            engine->ResumeRecord();
        // The state leaves the pause only after the engine has accepted; if it throws, the
        // recorder still counts as paused.
        rec.run.resume();
        rec.run.Status = RecordingStatus::Recording;
        m.view.refreshRecorder(rec);
    } catch (const AudioCtlError &) {
        m.journal.addError(prefix + QStringLiteral("Erreur détectée lors de la reprise de l'enregistrement en cours !"));
    }
}

// ---- The hourly cycle ----

void RecorderControl::startRecording(Recorder &rec)
{
    asOneChange([&] { startSlotRecording(rec); });
}

void RecorderControl::startSlotRecording(Recorder &rec)
{
    // Blocks a start while a deactivation is under way or done, and once the failed tries have
    // reached their maximum.
    if (rec.run.StopRequest || rec.run.RecStartErrorCount >= MaxRecStartErrors)
        return;
    const QString prefix = rec.namePrefix(m.prefs);
    {
        FlagScope changing(rec.run.RecFileChangeInProgress);
        rec.run.CanRecord = true;
        // Equality, not "at least": the count rises by one per failure, so a series of failures
        // writes the test file once, just before the try that follows.
        if (rec.run.RecStartErrorCount == UnblockTestAtErrors) {
            m.journal.addWarning(
                QStringLiteral("%1%2 erreurs d'écriture disque détectées, création d'un fichier test de \"déblocage\"...")
                    .arg(prefix, QString::number(UnblockTestAtErrors)));
            writeTestFile(rec, 0, QStringLiteral("%1Korvanel%2_Test.wav")
                                               .arg(Files::withTrailingSlash(m.paths.AudioPath), twoDigits(rec.number)));
        }
        // Chosen after the test, which puts its own name in OutputFileName; tryStartRecord then
        // replaces that one.
        const QString fileName = m.names.outputFileName(rec);
        // The slot is the hour in force, which the file is named after (not a change still delayed).
        m.journal.addEvent(QStringLiteral("%1Démarrage enregistrement tranche horaire %2...")
                                   .arg(prefix, Programmes::slotText(m.clock.now().time().hour())));
        m.journal.addEvent(prefix + QStringLiteral("Fichier = ") + fileName);
        if (tryStartRecord(rec, fileName)) {
            // Read after the engine has started, so a slow start does not date the file too early.
            const QDateTime now = m.clock.now();
            rec.run.DTStart = toDayNumberTime(now);
            rec.run.StartUtcOffset = now.offsetFromUtc();
            rec.run.startRecording();
            // Only failures in a row count towards the maximum.
            rec.run.RecStartErrorCount = 0;
            m.journal.addOk(prefix + QStringLiteral("Enregistrement en cours."));
            rec.run.Status = RecordingStatus::Recording;
            if (onRecordingStarted)
                onRecordingStarted(rec);
        } else {
            recStartFailed(rec);
        }
    }
    m.view.refreshMainStatus();
    m.view.refreshRecorder(rec);
    rec.run.Faults.CpuUsage.OverloadCount = 0;
}

// An existing file of the same name (a restart within the hour) is moved aside, never overwritten.
bool RecorderControl::tryStartRecord(Recorder &rec, const QString &fileName)
{
    AudioCtl *engine = rec.engine();
    // A file that cannot be moved aside fails the start before the engine is touched, and it
    // counts as an error like any other.
    if (!engine || !m.names.moveAside(rec, fileName))
        return false;
    try {
        rec.run.OutputFileName = fileName;
        engine->SetOutputFileName(fileName);
        engine->SetNextStartJoinsPrevious(rec.run.SplitJoin);
        // The flag serves for one start: once handed over it is cleared, whether or not
        // StartRecord then succeeds.
        rec.run.SplitJoin = false;
        engine->SetSplitOverlap(m.prefs.AudioFileOverlapSeconds);
        engine->SetRecordTags(recordTags(rec, true));
        engine->StartRecord(2, 44100);
        return true;
    } catch (const AudioCtlError &) {
        return false;
    }
}

// What the file about to start says of itself: the recorder, the hour slot in force (which the
// file is named after) and the moment of the start, read once.
RecordTags RecorderControl::recordTags(const Recorder &rec, bool slotFile) const
{
    // With two readings around 15:00:00 the slot could say one hour and the start time another. A
    // test file gets an empty slot text.
    const QDateTime now = m.clock.now();
    return {rec.settings.Name, slotFile ? Programmes::slotText(now.time().hour()) : QString(), now};
}

void RecorderControl::recStartFailed(Recorder &rec)
{
    const QString prefix = rec.namePrefix(m.prefs);
    // Raised before the comparison, so with a maximum of 5 the fifth failure is the one that reads
    // "5/5" and ends the tries.
    ++rec.run.RecStartErrorCount;
    const bool lastTry = rec.run.RecStartErrorCount >= MaxRecStartErrors;
    m.journal.addWarning(QStringLiteral("%1Erreur détectée au démarrage de l'enregistrement ! Erreur %2/%3 (%4)")
                                 .arg(prefix, QString::number(rec.run.RecStartErrorCount), QString::number(MaxRecStartErrors),
                                      lastTry ? QStringLiteral("pas de nouvelle tentative")
                                              : QStringLiteral("nouvelle tentative un peu plus tard")));
    if (lastTry) {
        rec.run.CanRecord = false;
        m.journal.addError(
            QStringLiteral("%1Erreur d'enregistrement >= %2, désactivation enregistrement pour cette tranche horaire.")
                .arg(prefix, QString::number(MaxRecStartErrors)));
    }
    rec.run.Status = RecordingStatus::Stopped;
}

// A failure anywhere in the test, the choice of parameter set included, is journaled and the
// caller goes on.
void RecorderControl::writeTestFile(Recorder &rec, int formatIndex, const QString &file)
{
    const QString prefix = rec.namePrefix(m.prefs);
    const QString shortName = QFileInfo(file).fileName();
    const QString failed = QStringLiteral("%1Erreur détectée lors du test d'écriture du fichier %2 !").arg(prefix, shortName);
    m.view.setMainStatus(prefix + QStringLiteral("Test écriture fichier..."));
    AudioCtl *engine = rec.engine();
    if (!engine) {
        m.journal.addError(failed);
        m.view.setMainStatus(QStringLiteral("Système prêt."));
        return;
    }
    // Stays at -1 if the engine refuses to tell its current set; there is then nothing to put
    // back.
    int remembered = -1;
    try {
        remembered = engine->GetWaveFormatIdx();
        engine->SetWaveFormatIdx(formatIndex);
        engine->SetOutputFileName(file);
        // From here the recorder's current file is the test file, until the next start sets
        // another name.
        rec.run.OutputFileName = file;
        m.journal.addEvent(QStringLiteral("%1Test écriture fichier %2...").arg(prefix, shortName));
        engine->SetRecordTags(recordTags(rec, false));
        engine->StartRecord(2, 44100);
        engine->StopRecord();
        m.journal.addEvent(QStringLiteral("%1Test écriture fichier %2 : OK.").arg(prefix, shortName));
    } catch (const AudioCtlError &) {
        m.journal.addError(failed);
    }
    // A try of its own, so the operator's set is put back after a failed test too. A refusal here
    // is dropped, since the outcome of the test is already journaled.
    try {
        if (remembered >= 0)
            engine->SetWaveFormatIdx(remembered);
    } catch (const AudioCtlError &) {
    }
    m.view.setMainStatus(QStringLiteral("Système prêt."));
}

void RecorderControl::writeTestFiles()
{
    // Sets the folder that the unblocking test in startSlotRecording also writes to.
    m.paths.AudioPath = Files::withTrailingSlash(m.paths.AppPath) + QStringLiteral("Audio") + QDir::separator();
    QDir().mkpath(m.paths.AudioPath);
    m.journal.addEvent(QStringLiteral("Test écriture fichiers..."));
    for (Recorder &rec : m.recorders) {
        // A copy: setAudioDevice changes rec.run.Audio while it still uses the name passed from
        // this list.
        const AudioChoice audio = rec.run.Audio;
        // A recorder that already has a device keeps it; this step also runs when the write test
        // is switched off, as the preference is tested further down.
        if (audio.DeviceIndex < 0 && !audio.Devices.isEmpty())
            m.multimedia.setAudioDevice(rec, audio.Devices.first());
        m.view.refreshRecorder(rec);
        if (!m.prefs.AppStartDoWriteTest)
            continue;
        writeTestFile(rec, 0, QStringLiteral("%1Enr%2_Test.wav")
                                           .arg(Files::withTrailingSlash(m.paths.AudioPath), twoDigits(rec.number)));
    }
    m.journal.addEvent(QStringLiteral("Test écriture fichiers : Terminé."));
}

// A recorder comes back after a crash or a power cut, or whenever the program is started with
// "-autostart".
void RecorderControl::autoRestart()
{
    const bool autoStartArg = autoStartArgument();
    for (Recorder &rec : m.recorders) {
        if (!wasActive(rec, m.prefs.AppStartDoStartRec) && !autoStartArg)
            continue;
        m.journal.addEvent(rec.namePrefix(m.prefs) + QStringLiteral("(Ré)activation automatique de l'enregistrement..."));
        // The false leaves a missing destination folder uncreated: nobody asked for it at this
        // moment.
        switchPower(rec, true, false);
        // The usual cause of a refusal at start-up is an input device that is not there yet; a
        // recorder whose device is awaited is therefore marked for later instead of being given
        // up.
        if (!rec.run.active() && !rec.run.InputDeviceWanted.isEmpty())
            rec.run.awaitDevice();   // activated when the device comes
    }
}

bool RecorderControl::autoRestartPending()
{
    // Read from the settings file rather than from m.prefs, which autoRestart uses, so the answer
    // does not depend on what m.prefs holds.
    const bool startRec = m.prefsStore.startRecordingOnAppStart(m.paths.IniFileName);
    bool pending = autoStartArgument();
    for (Recorder &rec : m.recorders)
        pending = pending || wasActive(rec, startRec);
    return pending;
}

bool RecorderControl::autoStartArgument() const
{
    // The whole argument must match, in any case: "-AutoStart" counts, "-autostart=1" does not.
    for (const QString &argument : m.state.Arguments)
        if (argument.compare(QStringLiteral("-autostart"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool RecorderControl::wasActive(Recorder &rec, bool startRecPref)
{
    // Needs both the preference and the recorder's own mark, which activateNow writes and
    // deactivateNow clears.
    return startRecPref && m.prefsStore.activeOnAppStart(m.paths.IniFileName, rec);
}
