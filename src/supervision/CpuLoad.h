#pragma once
// The processor load: read once a tick while the operator's "Activer mesure Charge CPU" is checked,
// shown in the gauge, and watched for overload: 95 % or more for 5 seconds in a row is one CPU
// warning (counted, journaled when asked), and can pause the recordings in progress until the load
// has stayed under 95 % for 5 seconds. UI thread.

#include <array>

#include "common/Types.h"

class CpuUsageReader;
class FaultCounters;
class JournalSink;
class RecorderControl;
class Recorders;
class ViewRefresh;

class CpuLoad {
public:
    struct Parts {
        FaultStates &faults;
        const AppSettings &prefs;
        Recorders &recorders;
        CpuUsageReader &reader;
        JournalSink &journal;
        FaultCounters &counters;
        RecorderControl &recorder;
        ViewRefresh &view;
    };

    explicit CpuLoad(const Parts &parts) : m(parts) {}

    static constexpr int OverloadPercent = 95;
    static constexpr int OverloadSeconds = 5;

    // The action: `byOperator` toggles the measurement; without it only the gauge's look follows.
    void switchCpuUsage(bool byOperator);
    // The measurement's state as stored in the settings.
    void applyPrefs();
    // One reading, after the recorders' steps of the tick.
    void cpuUsageStep();

private:
    void overloadBegins(int load);
    void overloadEnds();
    void measurementEnds();

    Parts m;
};
