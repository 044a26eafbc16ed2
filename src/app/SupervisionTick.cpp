/*
 * Drives the recorders from a repeating timer. Each tick walks them in turn: it journals what the
 * audio engine reported, then, for an active recorder without a stop request, handles an hour
 * change and compares the programme with the recording state to start or stop it. The hour change
 * comes first because it may end the current file, which the comparison after it can then follow
 * with a new one. The recorder's OldHour carries the last handled hour from tick to tick.
 */
#include "app/SupervisionTick.h"

#include "app/KorvanelApp.h"
#include "journal/Journal.h"
#include "recording/AudioCtl.h"
#include "recording/RecorderControl.h"
#include "scheduling/Programmes.h"
#include "storage/DiskSpace.h"
#include "storage/Purge.h"

#include <QCoreApplication>
#include <QLocale>

SupervisionTick::SupervisionTick(KorvanelApp &app) : m_app(app)
{
    // A single shot does not fire again by itself while processEvents runs inside a tick;
    // onTimeout rearms it.
    m_timer.setSingleShot(true);
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SupervisionTick::onTimeout);
}

void SupervisionTick::start()
{
    m_running = true;
    m_timer.start();
}

void SupervisionTick::stop()
{
    // Cleared so that a stop made during a tick, from an event it processes, keeps onTimeout from
    // rearming the timer.
    m_running = false;
    m_timer.stop();
}

// The next interval counts from the end of the handler.
void SupervisionTick::onTimeout()
{
    Timer1Timer();
    if (m_running)
        m_timer.start();
}

void SupervisionTick::Timer1Timer()
{
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        QCoreApplication::processEvents();
        journalEngineEvents(idx);
        const TKorvanel &k = m_app.Korvanels[idx];
        if (!k.Active || k.StopRequest)
            continue;
        Korvanel_Tick(idx);
        if (k.RecInProgress && idx == 1) {
            // Clamped at zero for a clock set back to before the start; 3725 seconds give
            // 01:02:05.
            const qint64 secs = qMax<qint64>(0, DateTime_ToQt(k.DTStart).secsTo(m_app.now()));
            const QString elapsed = QStringLiteral("%1:%2:%3")
                                        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                                        .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(secs % 60, 2, 10, QLatin1Char('0'));
            m_app.view().update([&](MainView &v) { v.recorder.elapsed = elapsed; });
        }
    }
}

// What the engine's threads noticed since the last tick: lost audio, a lost or recovered input
// device, a file that cannot be written. Reported whether the recorder is active or not.
void SupervisionTick::journalEngineEvents(int idx)
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine)
        return;
    const QString prefix = m_app.Korvanel_GetName(idx);
    for (const AudioEngineEvent &event : engine->TakeEvents()) {
        switch (event.kind) {
        case AudioEngineEvent::Overrun: m_app.journal().Log_AddWarning(prefix + event.text); break;
        case AudioEngineEvent::DeviceBack: m_app.journal().Log_AddOK(prefix + event.text); break;
        case AudioEngineEvent::DeviceLost:
        case AudioEngineEvent::WriteError: m_app.journal().Log_AddError(prefix + event.text); break;
        }
    }
}

// The recorder's OldHour is left alone here, hourChange stores it, so ticks keep seeing the
// difference until the offset is reached. With an offset of 5, 14:00:03 gives false and 14:00:05
// gives true.
bool SupervisionTick::Korvanel_HourChangeDetect(int idx, quint8 &OldHour, quint8 &NewHour)
{
    TKorvanel &k = m_app.Korvanels[idx];
    const QTime time = m_app.now().time();
    if (!time.isValid())
        return false;
    OldHour = k.OldHour;
    NewHour = quint8(time.hour());
    if (OldHour == NewHour)
        return false;
    const bool changed = time.second() >= m_app.UserPrefs.OffsetHourChangeDetect;
    if (changed)
        k.RecStartErrorCount = 0;
    return changed;
}

// A failure inside one step ends that tick silently; the next tick starts afresh.
void SupervisionTick::Korvanel_Tick(int idx)
{
    TKorvanel &k = m_app.Korvanels[idx];
    if (k.StopRequest)
        return;
    const bool autoSplit = m_app.UserPrefs.AudioFileAutoSplit;
    const bool wasRecording = k.RecInProgress;
    try {
        quint8 oldHour = 0, newHour = 0;
        if (Korvanel_HourChangeDetect(idx, oldHour, newHour))
            hourChange(idx, oldHour, newHour, wasRecording, autoSplit);
        // Read again, as hourChange may have stopped the recording; a programmed hour then starts
        // the next file within this tick.
        const bool recNow = k.RecInProgress;
        const bool programmed = m_app.programmes().Korvanel_IsHourProgrammed(idx);
        if (programmed && !recNow && m_app.diskSpace().Korvanel_DiskSpaceCheck(idx))
            m_app.recorder().Korvanel_RecStart(idx);
        if (!programmed && recNow)
            m_app.recorder().Korvanel_RecStop(idx);
    } catch (const std::exception &) {
        // hourChange may have thrown before clearing this itself.
        k.HourChanging = false;
    }
}

void SupervisionTick::hourChange(int idx, quint8 oldHour, quint8 newHour, bool wasRecording, bool autoSplit)
{
    TKorvanel &k = m_app.Korvanels[idx];
    const QString prefix = m_app.Korvanel_GetName(idx);
    k.CanRecord = true;
    k.HourChanging = true;
    // A stored hour above 23 is no real hour to report; the rest of the change still runs.
    if (oldHour <= 23)
        m_app.journal().Log_AddEvent(QStringLiteral("%1Détection changement d'heure [%2h -> %3h]...")
                                         .arg(prefix)
                                         .arg(oldHour, 2, 10, QLatin1Char('0'))
                                         .arg(newHour, 2, 10, QLatin1Char('0')));
    // Stored before the steps below, so one that throws does not make the next tick repeat the
    // change.
    k.OldHour = newHour;
    k.ActualHour = newHour;
    m_app.App_GuiRefresh_Actions();
    if (!autoSplit)
        m_app.journal().Log_AddOK(prefix + QStringLiteral(" [Rappel] : Découpage automatique des fichiers audio désactivé."));
    // Once set, the flag holds back a second midnight backup, also for the next recorder; another
    // hour clears it.
    if (k.ActualHour == 0) {
        if (!m_app.journal().LogAppBackupDone)
            m_app.journal().LogApp_Backup();
    } else {
        m_app.journal().LogAppBackupDone = false;
    }
    if (wasRecording && autoSplit)
        m_app.recorder().Korvanel_RecStop(idx);
    // The dated programme is reloaded before Korvanel_Tick asks whether the new hour is
    // programmed.
    if (k.ProgType == 2)
        m_app.programmes().AdvProg_Load(k.ProgListAdvanced, idx, false);
    m_app.purge().Korvanel_PurgeAuto(idx);
    k.HourChanging = false;
}
