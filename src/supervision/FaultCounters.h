#pragma once
// The fault counters: silence faults per recorder and channel, CPU-load warnings and system errors,
// their total, and the resets of the "Défauts" menu. The fault label and its hint are computed from
// them by the presenter. UI thread.

class Recorder;
struct RecorderData;
class Recorders;
class ViewRefresh;
struct FaultStates;

class FaultCounters {
public:
    FaultCounters(Recorders &recorders, FaultStates &faults, ViewRefresh &view)
        : m_recorders(recorders), m_faults(faults), m_view(view)
    {
    }

    void refreshFaults();
    void countSilence(RecorderData &rec, bool left, bool right);
    void resetSilenceDetection(RecorderData &rec, bool left, bool right);
    void resetCpuUsage();
    void countCpuUsage();
    // Every counter, the mail counters included, back to zero.
    void resetAllFaults();

private:
    Recorders &m_recorders;
    FaultStates &m_faults;
    ViewRefresh &m_view;
};
