#pragma once
// Level metering of the recorded input: a 100 ms timer reads the engine's latest peaks and hands
// each channel's value to the recorder's levels in the view state, which move the bar meter and the
// history chart while the recorder records. A stream that stops delivering new measurements shows
// as silence, not as a frozen bar. The timer runs only while something displays the meter (the
// window layer says when its window is hidden or minimised); silence detection reads the engine
// itself. UI thread.

#include <QObject>
#include <QTimer>

#include <map>

class MainViewState;
class Recorder;
class Recorders;
struct RecorderLevels;
class ViewRefresh;
struct AppState;
struct ListeningState;
struct AppSettings;

class LevelMeter : public QObject {
    Q_OBJECT

public:
    LevelMeter(Recorders &recorders, const AppSettings &prefs, const AppState &state, MainViewState &viewState,
               const ListeningState &listening, ViewRefresh &view, QObject *parent = nullptr);

    static constexpr int PollMs = 100;
    static constexpr int StallPolls = 3;          // ~300 ms without a new measurement: silence
    static constexpr double FullScale = 32767.0;  // peaks come on the 16-bit scale

    void start();
    void stop();
    // Whether a window shows the meter now; without a window layer it counts as shown.
    void setDisplayed(bool displayed);
    bool isRunning() const { return m_timer.isActive(); }

    // One reading of every recorder's engine peaks.
    void poll();
    // A new peak of one channel (0 left, 1 right) of the recorder, on a scale of min..max.
    void channelLevel(Recorder &rec, int channel, double value, double min, double max);

private:
    // The last measurement seen of a recorder's engine, and for how many polls it has not changed.
    struct Poll {
        quint64 sequence = 0;
        int stale = 0;
    };

    void pollRecorder(Recorder &rec);
    bool storeShortTerm(const Recorder &rec);
    // Stores one channel's value in the recorder's levels; false when the guards refuse it.
    bool storeLevel(const Recorder &rec, int channel, double value, double max);
    static void advanceHistory(RecorderLevels &levels, int channel);
    void runTimerIfWanted();

    Recorders &m_recorders;
    const AppSettings &m_prefs;
    const AppState &m_state;
    MainViewState &m_viewState;
    const ListeningState &m_listening;
    ViewRefresh &m_view;

    QTimer m_timer;
    bool m_started = false;
    bool m_displayed = true;
    std::map<int, Poll> m_lastPolls;   // by recorder number
};
