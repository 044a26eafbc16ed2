#include "supervision/SupervisionTick.h"

#include "alerts/ComNetMails.h"
#include "common/Clock.h"
#include "common/Recorders.h"
#include "common/ViewRefresh.h"
#include "journal/Journal.h"
#include "recording/AudioEngines.h"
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
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        journalEngineEvents(idx);
        m.recorder.tailStep(idx);
        if (m_ticks % Multimedia::DeviceRetrySeconds == 0)
            retryWantedDevice(idx);
        if (m_ticks % DestinationFolder::CheckSeconds == 0)
            m.destination.checkDestination(idx);   // before the tick: a resumed recording goes where the folder is now
        const TKorvanel &k = m.recorders[idx];
        if (k.Active && !k.StopRequest) {
            recorderSecond(idx);
            if (k.RecInProgress)
                m.view.refreshRecorder(idx);   // the elapsed time
        }
    }
    m.cpu.cpuUsageStep();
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
void SupervisionTick::resumeWhenSpaceReturns(int idx)
{
    TKorvanel &k = m.recorders[idx];
    if (m_ticks % RecorderControl::SpaceRetrySeconds != 0)
        return;
    if (m.diskSpace.checkDiskSpace(idx, false) != DiskVerdict::Enough)
        return;
    k.WaitingForSpace = false;
    m.journal.addOk(m.recorders.namePrefix(idx) + QStringLiteral("Écriture de nouveau possible : reprise de l'enregistrement."));
    m.recorder.startRecording(idx);
}

// A saved device that was not there at start-up is tried again; a recorder that the automatic
// restart could not activate for want of it is activated when it comes.
void SupervisionTick::retryWantedDevice(int idx)
{
    TKorvanel &k = m.recorders[idx];
    if (!m.multimedia.retryWantedDevice(idx) || !k.ActivationPending)
        return;
    k.ActivationPending = false;
    m.recorder.switchPower(idx, true, false);
}

// What the engine's threads noticed since the last tick: lost audio, a lost or recovered input
// device, a file that cannot be written. Reported whether the recorder is active or not.
void SupervisionTick::journalEngineEvents(int idx)
{
    AudioCtl *engine = m.engines.AudioCapture(idx);
    if (!engine)
        return;
    const QString prefix = m.recorders.namePrefix(idx);
    for (const AudioEngineEvent &event : engine->TakeEvents()) {
        switch (event.kind) {
        case AudioEngineEvent::Overrun: m.journal.addWarning(prefix + event.text); break;
        case AudioEngineEvent::DeviceBack: m.journal.addOk(prefix + event.text); break;
        case AudioEngineEvent::DeviceLost: m.journal.addError(prefix + event.text); break;
        case AudioEngineEvent::WriteError:
            m.journal.addError(prefix + event.text);
            m.recorder.writeFailed(idx);
            break;
        }
    }
}

bool SupervisionTick::detectHourChange(int idx, quint8 &OldHour, quint8 &NewHour)
{
    TKorvanel &k = m.recorders[idx];
    const QDateTime now = m.clock.now();
    const QTime time = now.time();
    if (!time.isValid())
        return false;
    OldHour = k.OldHour;
    NewHour = quint8(time.hour());
    // When the clocks go back, the same hour begins again: a new hour all the same.
    if (OldHour == NewHour && now.offsetFromUtc() == k.HourUtcOffset)
        return false;
    // The offset delays a change between two hours; the first hour of an activation is taken at once.
    const bool changed = OldHour > 23 || time.second() >= m.prefs.OffsetHourChangeDetect;
    if (changed)
        k.RecStartErrorCount = 0;
    return changed;
}

// A recorder short of disk space waits for it, active; a failure inside a step is journaled and the
// next tick starts afresh.
void SupervisionTick::recorderSecond(int idx)
{
    TKorvanel &k = m.recorders[idx];
    if (k.StopRequest)
        return;
    const bool autoSplit = m.prefs.AudioFileAutoSplit;
    try {
        if (m_clockJumpMs != 0 && k.RecInProgress)
            m.recorder.splitAtClockJump(idx, m_clockJumpMs);
        const bool wasRecording = k.RecInProgress;
        m.recorder.recordingFileLost(idx);
        quint8 oldHour = 0, newHour = 0;
        if (detectHourChange(idx, oldHour, newHour))
            hourChange(idx, oldHour, newHour, wasRecording, autoSplit);
        const bool recNow = k.RecInProgress;
        const bool programmed = m.programmes.isHourProgrammed(idx);
        if (programmed && !recNow && k.WaitingForSpace)
            resumeWhenSpaceReturns(idx);
        else if (programmed && !recNow) {
            m.destination.checkDestination(idx);   // the file about to start goes where the folder is now
            const DiskVerdict disk = m.diskSpace.checkDiskSpace(idx);
            if (disk == DiskVerdict::Enough)
                m.recorder.startRecording(idx);
            else if (disk == DiskVerdict::Short)
                m.recorder.waitForSpace(idx);
        }
        if (!programmed && recNow)
            m.recorder.stopRecording(idx);
        k.SplitJoin = false;
        m.silence.readEngineLevels(idx);
        m.silence.silenceStep(idx);
    } catch (const std::exception &e) {
        k.HourChanging = false;
        m.journal.addError(m.recorders.namePrefix(idx) + QStringLiteral("Erreur détectée : ")
                               + QString::fromUtf8(e.what()));
    }
}

// A file started after the hour turned but before the delayed change was taken is already the new
// hour's: it is not split.
bool SupervisionTick::startedInHour(const TKorvanel &k, int hour) const
{
    const QDateTime start = toQDateTime(k.DTStart), now = m.clock.now();
    return start.date() == now.date() && start.time().hour() == hour && k.StartUtcOffset == now.offsetFromUtc();
}

void SupervisionTick::hourChange(int idx, quint8 oldHour, quint8 newHour, bool wasRecording, bool autoSplit)
{
    TKorvanel &k = m.recorders[idx];
    const QString prefix = m.recorders.namePrefix(idx);
    k.CanRecord = true;
    k.HourChanging = true;
    if (oldHour <= 23)
        m.journal.addEvent(QStringLiteral("%1Détection changement d'heure [%2h -> %3h]...")
                                   .arg(prefix, QString::number(oldHour).rightJustified(2, QLatin1Char('0')),
                                        QString::number(newHour).rightJustified(2, QLatin1Char('0'))));
    k.OldHour = newHour;
    k.ActualHour = newHour;
    k.HourUtcOffset = m.clock.now().offsetFromUtc();
    // The mail counter: reset once into hour 0, re-armed at every other hour.
    if (k.ActualHour != 0)
        ComNetMails::setMailCounter(k.ComNet.Mails, false, false);
    else if (!k.ComNet.Mails.counterReset)
        ComNetMails::setMailCounter(k.ComNet.Mails, true, true);
    m.view.refreshActions();
    if (!autoSplit)
        m.journal.addOk(prefix + QStringLiteral(" [Rappel] : Découpage automatique des fichiers audio désactivé."));
    if (k.ActualHour == 0) {
        if (!m.journal.LogAppBackupDone)
            m.journal.backupJournal();
    } else {
        m.journal.LogAppBackupDone = false;
    }
    if (wasRecording && autoSplit && !startedInHour(k, newHour)) {
        m.recorder.stopRecording(idx, RecorderControl::StopKind::HourSplit);
        k.SplitJoin = true;   // the next file of this tick carries on the stream without a gap
    }
    if (k.ProgType == 2)
        m.programmes.loadDatedSlots(k.ProgListAdvanced, idx, false);
    m.purge.purgeOldFiles(idx);
    k.HourChanging = false;
}
