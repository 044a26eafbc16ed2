#pragma once
// Dead air: once per tick each active recorder's channels are compared with their thresholds; a
// channel below its threshold for the configured number of ticks opens a fault (journaled with the
// time the silence began, counted), the first tick back at or above it closes the fault. The levels
// are the highest peaks of the last second that the engine measured, read before each step whether
// or not a window shows the meter. UI thread.

#include "common/SilenceFaults.h"
#include "common/Types.h"

#include <QtGlobal>

#include <map>

class Clock;
class FaultCounters;
class JournalSink;
class Recorder;
struct AppSettings;
struct RecorderData;
struct SilenceWatch;

// The settings the options dialog gives silence detection.
struct SilenceSettings {
    bool Active = false;
    bool LinkLeftRight = true;
    bool AlwaysAnalyse = false;
    double ThresLeft = -30.0;
    double ThresRight = -30.0;
    int MaxDurationLeft = 30;
    int MaxDurationRight = 30;
};

class SilenceDetection : public SilenceFaults {
public:
    SilenceDetection(const AppSettings &prefs, const Clock &clock, JournalSink &journal, FaultCounters &counters)
        : m_prefs(prefs), m_clock(clock), m_journal(journal), m_counters(counters)
    {
    }

    // The levels in dB of an active recorder that records (or always analyses): the engine's
    // highest peaks of the last second, silence when the engine measured nothing over two
    // readings in a row. Otherwise the levels keep their last values. A recorder that always
    // analyses while it waits gets the capture stream back when no window taps it.
    void readEngineLevels(Recorder &rec);
    void silenceStep(Recorder &rec);
    void logSilence(RecorderData &rec, int channel, bool starting);
    void closeAllSilenceFaults(RecorderData &rec) override;
    // The options dialog applies its settings; switching detection on or off restarts the count
    // and closes open faults.
    void applySilenceDetection(Recorder &rec, const SilenceSettings &settings);

    // The seven settings of a record, and the same written into a record (its live state untouched).
    static SilenceSettings settingsOf(const SilenceWatch &s);
    static void copySettings(const SilenceSettings &from, SilenceWatch &to);

    static double effectiveThresRight(const SilenceWatch &s);
    static int effectiveDurationRight(const SilenceWatch &s);

private:
    void stepChannel(SilenceWatch &s, int channel, double now);

    // The engine's last measurement seen by each recorder (by number), and in how many readings in
    // a row it has not changed.
    struct EngineReading {
        quint64 sequence = 0;
        int stalled = 0;
    };

    const AppSettings &m_prefs;
    const Clock &m_clock;
    JournalSink &m_journal;
    FaultCounters &m_counters;
    std::map<int, EngineReading> m_lastReadings;
};
