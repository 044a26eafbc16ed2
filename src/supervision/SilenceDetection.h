#pragma once
// Dead air: each second of audio the engine measured, each active recorder's channels are compared
// with their thresholds; a channel below its threshold for the configured number of seconds opens
// a fault (journaled with the time the silence began, counted), the first second back at or above
// it closes the fault, which lasted as many seconds as were silent. The levels are the highest
// peaks of each whole second the engine measured, read once a tick whether or not a window shows
// the meter: a tick may bring none or several when the stream hands its audio in long blocks.
// UI thread.

#include "common/SilenceFaults.h"
#include "common/Types.h"

#include <QtGlobal>

#include <map>
#include <vector>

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

    // A tick's work: the seconds measured since the last tick, each stepped in turn.
    void watch(Recorder &rec);

    struct SecondLevels {
        double left;
        double right;
    };
    // The levels in dB of an active recorder that records (or always analyses), oldest first: the
    // engine's highest peaks of each whole second measured since the last reading (none while a
    // second is being measured), one second of silence when the engine measured nothing over two
    // readings in a row, the levels as they stand when the engine cannot be read. The recorder's
    // levels become the newest; they keep their last values while nothing is analysed. A recorder
    // that always analyses while it waits gets the capture stream back when no window taps it.
    std::vector<SecondLevels> readEngineLevels(Recorder &rec);
    // One second at the recorder's current levels, the second that ended `secondsAgo` before now.
    void silenceStep(Recorder &rec, int secondsAgo = 0);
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

    // The engine's last measurement and whole second seen by each recorder (by number), and in
    // how many readings in a row the measurement has not changed.
    struct EngineReading {
        quint64 sequence = 0;
        quint64 seconds = 0;
        int stalled = 0;
    };

    const AppSettings &m_prefs;
    const Clock &m_clock;
    JournalSink &m_journal;
    FaultCounters &m_counters;
    std::map<int, EngineReading> m_lastReadings;
};
