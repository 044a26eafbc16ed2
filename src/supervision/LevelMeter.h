#pragma once
// Level metering of the recorded input: a 100 ms timer reads the engine's latest peaks and hands
// each channel's value to the recorder's record, which moves the bar meter and advances the
// history chart while the recorder records. A stream that stops delivering new measurements shows
// as silence, not as a frozen bar. The timer runs only while something displays the meter (the
// window layer says when its window is hidden or minimised); silence detection reads the engine
// itself. UI thread.

#include <QObject>
#include <QTimer>

class AudioEngines;
class Recorders;
class ViewRefresh;
struct AppState;
struct ListeningState;
struct AppSettings;

class LevelMeter : public QObject {
    Q_OBJECT

public:
    LevelMeter(Recorders &recorders, const AppSettings &prefs, const AppState &state, AudioEngines &engines,
               const ListeningState &listening, ViewRefresh &view, QObject *parent = nullptr);

    static constexpr int PollMs = 100;
    static constexpr int StallPolls = 3;          // ~300 ms without a new measurement: silence
    static constexpr double FullScale = 32767.0;  // peaks come on the 16-bit scale

    void start();
    void stop();
    // Whether a window shows the meter now; without a window layer it counts as shown.
    void setDisplayed(bool displayed);
    bool isRunning() const { return m_timer.isActive(); }

    // One reading of the engine's peaks.
    void poll();
    // A new peak of channel `AChannel` (0 left, 1 right) of recorder `tag`, on a scale of AMin..AMax.
    void channelLevel(int tag, int AChannel, double AValue, double AMin, double AMax);

private:
    // Stores one channel's value in the record; false when the guards refuse it.
    bool storeLevel(int tag, int AChannel, double AValue, double AMax);
    void advanceHistory(int idx, int AChannel);

    Recorders &m_recorders;
    const AppSettings &m_prefs;
    const AppState &m_state;
    AudioEngines &m_engines;
    const ListeningState &m_listening;
    ViewRefresh &m_view;
    void runTimerIfWanted();

    QTimer m_timer;
    bool m_started = false;
    bool m_displayed = true;
    quint64 m_lastSequence = 0;
    int m_stalePolls = 0;
};
