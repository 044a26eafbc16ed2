#pragma once
// The one-second supervision step: a single-shot timer, armed again once its handler has returned
// (so ticks never overlap), drives every active recorder through hour-change detection, the hourly
// and midnight housekeeping, the programme question, the disk check and the start or stop of the
// recording. UI thread.

#include <QObject>
#include <QTimer>

class Recorder;
struct RecorderData;
class CpuLoad;
class SilenceDetection;
class Clock;
class DestinationFolder;
class DiskSpace;
class Journal;
class Multimedia;
class Programmes;
class Purge;
class RecorderControl;
class Recorders;
class ViewRefresh;
struct AppSettings;

class SupervisionTick : public QObject {
    Q_OBJECT

public:
    // What the tick drives; every member is owned elsewhere.
    struct Parts {
        Recorders &recorders;
        const AppSettings &prefs;
        const Clock &clock;
        Journal &journal;
        RecorderControl &recorder;
        Multimedia &multimedia;
        Programmes &programmes;
        DiskSpace &diskSpace;
        DestinationFolder &destination;
        Purge &purge;
        SilenceDetection &silence;
        CpuLoad &cpu;
        ViewRefresh &view;
    };

    explicit SupervisionTick(const Parts &parts);

    // The first tick comes after `firstTickMs`, every next one a second after its predecessor ends.
    void start(int firstTickMs = IntervalMs);
    void stop();

    void superviseAll();
    void superviseRecorder(Recorder &rec);
    // The hour change, the programme's start or stop, the wait for space and silence detection.
    void followProgramme(Recorder &rec);
    bool detectHourChange(Recorder &rec, quint8 &oldHour, quint8 &newHour);

    static constexpr int IntervalMs = 1000;
    // A wall clock moved by more than this between two ticks was set, not kept.
    static constexpr qint64 ClockJumpToleranceMs = 5000;

private:
    void hourChange(Recorder &rec, quint8 oldHour, quint8 newHour, bool wasRecording, bool autoSplit);
    void onTimeout();
    qint64 measureClockJump();
    void journalEngineEvents(Recorder &rec);
    void retryWantedDevice(Recorder &rec);
    void resumeWhenSpaceReturns(Recorder &rec);
    bool startedInHour(const RecorderData &rec, int hour) const;

    Parts m;
    quint64 m_ticks = 0;
    QTimer m_timer;
    bool m_running = false;
    // The wall clock and the steady clock at the last tick, and how far the wall clock has been moved
    // since (0 when it kept time).
    bool m_clockSeen = false;
    qint64 m_lastWallMs = 0;
    qint64 m_lastSteadyMs = 0;
    qint64 m_clockJumpMs = 0;
};
