#pragma once
// Level metering of the recorded input: a ~50 ms timer reads the engine's latest peaks and runs the
// value handler for each channel, which moves the bar meter, advances the history chart while the
// recorder records, and gives silence detection its levels in dB. A stream that stops delivering
// new measurements shows as silence, not as a frozen bar. UI thread.

#include <QObject>
#include <QTimer>

class KorvanelApp;
class Listening;

class LevelMeter : public QObject {
    Q_OBJECT

public:
    LevelMeter(KorvanelApp &app, const Listening &listening, QObject *parent = nullptr);

    static constexpr int PollMs = 50;
    static constexpr int StallPolls = 5;          // ~250 ms without a new measurement: silence
    static constexpr double FullScale = 32767.0;  // peaks come on the 16-bit scale

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // One reading of the engine's peaks.
    void poll();
    // A new peak of channel `AChannel` (0 left, 1 right) from the meter of recorder `tag`.
    void ALPPMMeter1ValueChange(int tag, int AChannel, double AValue, double AMin, double AMax);

private:
    void advanceHistory(int idx, int AChannel);

    KorvanelApp &m_app;
    const Listening &m_listening;
    QTimer m_timer;
    quint64 m_lastSequence = 0;
    int m_stalePolls = 0;
};
