#pragma once
// Dead air: once per tick each active recorder's channels are compared with their thresholds; a
// channel below its threshold for the configured number of ticks opens a fault (journaled with the
// time the silence began, counted), the first tick back at or above it closes the fault. The levels
// are the highest peaks of the last second that the engine measured, read before each step whether
// or not a window shows the meter. UI thread.

#include "common/SilenceFaults.h"
#include "common/Types.h"

#include <QtGlobal>

#include <array>

class AudioEngines;
class Clock;
class FaultCounters;
class JournalSink;
class Recorders;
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
    SilenceDetection(Recorders &recorders, AudioEngines &engines, const Clock &clock, JournalSink &journal,
                     FaultCounters &counters)
        : m_recorders(recorders), m_engines(engines), m_clock(clock), m_journal(journal), m_counters(counters)
    {
    }

    // The levels in dB of an active recorder that records (or always analyses): the engine's
    // highest peaks of the last second, silence when the engine measured nothing over two
    // readings in a row. Otherwise the levels keep their last values. A recorder that always
    // analyses while it waits gets the capture stream back when no window taps it.
    void readEngineLevels(int idx);
    void silenceStep(int idx);
    void logSilence(int idx, int iChannel, bool bStart);
    void closeAllSilenceFaults(int idx) override;
    // The options dialog applies its settings; switching detection on or off restarts the count
    // and closes open faults.
    void applySilenceDetection(int idx, const SilenceSettings &settings);

    // The seven settings of a record, and the same written into a record (its live state untouched).
    static SilenceSettings settingsOf(const SilenceWatch &s);
    static void copySettings(const SilenceSettings &from, SilenceWatch &to);

    static double effectiveThresRight(const SilenceWatch &s);
    static int effectiveDurationRight(const SilenceWatch &s);

private:
    void stepChannel(SilenceWatch &s, int channel, double now);

    Recorders &m_recorders;
    AudioEngines &m_engines;
    const Clock &m_clock;
    JournalSink &m_journal;
    FaultCounters &m_counters;
    std::array<quint64, KorvanelCount + 1> m_lastSequence{};
    std::array<int, KorvanelCount + 1> m_stalledReadings{};
};
