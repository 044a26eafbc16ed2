#include "supervision/SupervisionTick.h"

#include "alerts/ComNetMails.h"
#include "common/Clock.h"
#include "common/ViewRefresh.h"
#include "journal/Journal.h"
#include "recording/Recorders.h"
#include "recording/Multimedia.h"
#include "recording/RecorderControl.h"
#include "scheduling/Programmes.h"
#include "storage/DestinationFolder.h"
#include "storage/DiskSpace.h"
#include "storage/Purge.h"
#include "supervision/CpuLoad.h"
#include "supervision/SilenceDetection.h"

SupervisionTick::SupervisionTick(const Parts &parts) : m(parts)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SupervisionTick::onTimeout);
}

void SupervisionTick::start(int firstTickMs)
{
    m_running = true;
    m_timer.start(firstTickMs);
}

void SupervisionTick::stop()
{
    m_running = false;
    m_timer.stop();
}

// The next interval counts from the end of the handler.
void SupervisionTick::onTimeout()
{
    superviseAll();
    if (m_running)
        m_timer.start(IntervalMs);
}

void SupervisionTick::superviseAll()
{
    ++m_ticks;
    m_clockJumpMs = measureClockJump();
    if (m_clockJumpMs != 0)
        m.journal.addWarning(QStringLiteral("Horloge du système déplacée de %1%2 s : tout enregistrement en cours "
                                                "continue dans un nouveau fichier.")
                                     .arg(m_clockJumpMs > 0 ? QStringLiteral("+") : QString())
                                     .arg(m_clockJumpMs / 1000));
    for (Recorder &rec : m.recorders)
        superviseRecorder(rec);
    m.cpu.cpuUsageStep();
}

// One recorder's second: what its engine reported, the tail of its last split, the input and the
// folder it waits for, then, while it is active, its programme.
void SupervisionTick::superviseRecorder(Recorder &rec)
{
    journalEngineEvents(rec);
    m.recorder.tailStep(rec);
    if (m_ticks % Multimedia::DeviceRetrySeconds == 0)
        retryWantedDevice(rec);
    if (m_ticks % DestinationFolder::CheckSeconds == 0)
        m.destination.checkDestination(rec);   // before the tick: a resumed recording goes where the folder is now
    if (rec.run.active() && !rec.run.StopRequest) {
        followProgramme(rec);
        if (rec.run.recording())
            m.view.refreshRecorder(rec);   // the elapsed time
    }
}

// How far the wall clock moved beyond the time that really passed since the last tick, or 0 when
// it kept time within a few seconds. Daylight saving changes the local time, not the clock.
qint64 SupervisionTick::measureClockJump()
{
    const qint64 wall = m.clock.now().toMSecsSinceEpoch(), steady = m.clock.steadyMs();
    const qint64 jump = m_clockSeen ? (wall - m_lastWallMs) - (steady - m_lastSteadyMs) : 0;
    m_clockSeen = true;
    m_lastWallMs = wall;
    m_lastSteadyMs = steady;
    return qAbs(jump) > ClockJumpToleranceMs ? jump : 0;
}

// After a failed write or a start refused for want of space the recorder stays active and checks
// the disk every few seconds, quietly; recording resumes in a new file once the check passes.
void SupervisionTick::resumeWhenSpaceReturns(Recorder &rec)
{
    if (m_ticks % RecorderControl::SpaceRetrySeconds != 0)
        return;
    if (m.diskSpace.checkDiskSpace(rec, false) != DiskVerdict::Enough)
        return;
    rec.run.spaceReturned();
    m.journal.addOk(rec.namePrefix(m.prefs) + QStringLiteral("Écriture de nouveau possible : reprise de l'enregistrement."));
    m.recorder.startRecording(rec);
}

// A saved device that was not there at start-up is tried again; a recorder that the automatic
// restart could not activate for want of it is activated when it comes.
void SupervisionTick::retryWantedDevice(Recorder &rec)
{
    if (!m.multimedia.retryWantedDevice(rec) || !rec.run.awaitingDevice())
        return;
    m.recorder.switchPower(rec, true, false);
}

// What the engine's threads noticed since the last tick: lost audio, a lost or recovered input
// device, a file that cannot be written. Reported whether the recorder is active or not.
void SupervisionTick::journalEngineEvents(Recorder &rec)
{
    AudioCtl *engine = rec.engine();
    if (!engine)
        return;
    const QString prefix = rec.namePrefix(m.prefs);
    for (const AudioEngineEvent &event : engine->TakeEvents()) {
        switch (event.kind) {
        case AudioEngineEvent::Overrun: m.journal.addWarning(prefix + event.text); break;
        case AudioEngineEvent::DeviceBack:
            rec.run.InputLost = false;
            m.journal.addOk(prefix + event.text);
            break;
        case AudioEngineEvent::DeviceLost:
            rec.run.InputLost = true;
            m.journal.addError(prefix + event.text);
            break;
        case AudioEngineEvent::WriteError:
            m.journal.addError(prefix + event.text);
            m.recorder.writeFailed(rec);
            break;
        }
    }
}

bool SupervisionTick::detectHourChange(Recorder &rec, quint8 &oldHour, quint8 &newHour)
{
    const QDateTime now = m.clock.now();
    const QTime time = now.time();
    if (!time.isValid())
        return false;
    oldHour = rec.run.OldHour;
    newHour = quint8(time.hour());
    // When the clocks go back, the same hour begins again: a new hour all the same.
    if (oldHour == newHour && now.offsetFromUtc() == rec.run.HourUtcOffset)
        return false;
    // The offset delays a change between two hours; the first hour of an activation is taken at once.
    const bool changed = oldHour > 23 || time.second() >= m.prefs.OffsetHourChangeDetect;
    if (changed)
        rec.run.RecStartErrorCount = 0;
    return changed;
}

// A recorder short of disk space waits for it, active; a failure inside a step is journaled and the
// next tick starts afresh.
void SupervisionTick::followProgramme(Recorder &rec)
{
    if (rec.run.StopRequest)
        return;
    const bool autoSplit = m.prefs.AudioFileAutoSplit;
    try {
        if (m_clockJumpMs != 0 && rec.run.recording())
            m.recorder.splitAtClockJump(rec, m_clockJumpMs);
        const bool wasRecording = rec.run.recording();
        m.recorder.recordingFileLost(rec);
        quint8 oldHour = 0, newHour = 0;
        if (detectHourChange(rec, oldHour, newHour))
            hourChange(rec, oldHour, newHour, wasRecording, autoSplit);
        const bool recNow = rec.run.recording();
        const bool programmed = m.programmes.isHourProgrammed(rec);
        if (programmed && !recNow && rec.run.waitingForSpace())
            resumeWhenSpaceReturns(rec);
        else if (programmed && !recNow) {
            m.destination.checkDestination(rec);   // the file about to start goes where the folder is now
            const DiskVerdict disk = m.diskSpace.checkDiskSpace(rec);
            if (disk == DiskVerdict::Enough)
                m.recorder.startRecording(rec);
            else if (disk == DiskVerdict::Short)
                m.recorder.waitForSpace(rec);
        }
        if (!programmed && recNow)
            m.recorder.stopRecording(rec);
        rec.run.SplitJoin = false;
        m.silence.watch(rec);
    } catch (const std::exception &e) {
        rec.run.HourChanging = false;
        m.journal.addError(rec.namePrefix(m.prefs) + QStringLiteral("Erreur détectée : ")
                               + QString::fromUtf8(e.what()));
    }
}

// A file started after the hour turned but before the delayed change was taken is already the new
// hour's: it is not split.
bool SupervisionTick::startedInHour(const RecorderData &rec, int hour) const
{
    const QDateTime start = toQDateTime(rec.run.DTStart), now = m.clock.now();
    return start.date() == now.date() && start.time().hour() == hour && rec.run.StartUtcOffset == now.offsetFromUtc();
}

void SupervisionTick::hourChange(Recorder &rec, quint8 oldHour, quint8 newHour, bool wasRecording, bool autoSplit)
{
    const QString prefix = rec.namePrefix(m.prefs);
    rec.run.CanRecord = true;
    rec.run.HourChanging = true;
    if (oldHour <= 23)
        m.journal.addEvent(QStringLiteral("%1Détection changement d'heure [%2h -> %3h]...")
                                   .arg(prefix, QString::number(oldHour).rightJustified(2, QLatin1Char('0')),
                                        QString::number(newHour).rightJustified(2, QLatin1Char('0'))));
    rec.run.OldHour = newHour;
    rec.run.ActualHour = newHour;
    rec.run.HourUtcOffset = m.clock.now().offsetFromUtc();
    // The mail counter: reset once into hour 0, re-armed at every other hour.
    if (rec.run.ActualHour != 0)
        ComNetMails::setMailCounter(rec.settings.ComNet.Mails, false, false);
    else if (!rec.settings.ComNet.Mails.counterReset)
        ComNetMails::setMailCounter(rec.settings.ComNet.Mails, true, true);
    m.view.refreshActions();
    if (!autoSplit)
        m.journal.addOk(prefix + QStringLiteral(" [Rappel] : Découpage automatique des fichiers audio désactivé."));
    if (rec.run.ActualHour == 0) {
        if (!m.journal.LogAppBackupDone)
            m.journal.backupJournal();
    } else {
        m.journal.LogAppBackupDone = false;
    }
    if (wasRecording && autoSplit && !startedInHour(rec, newHour)) {
        m.recorder.stopRecording(rec, RecorderControl::StopKind::HourSplit);
        rec.run.SplitJoin = true;   // the next file of this tick carries on the stream without a gap
    }
    if (rec.settings.ProgType == 2)
        m.programmes.loadDatedSlots(rec.settings.ProgListAdvanced, rec, false);
    m.purge.purgeOldFiles(rec);
    rec.run.HourChanging = false;
}
