#pragma once
// The listening output: a thread that plays the captured stream, taken from the listening ring,
// on the ALSA "default" playback device. Opened and closed from the UI thread.

#include "recording/engine/SpscRing.h"

#include <QString>

#include <atomic>
#include <thread>

typedef struct _snd_pcm snd_pcm_t;

class MonitorOutput {
public:
    explicit MonitorOutput(SpscRing &ring) : m_ring(ring) {}
    ~MonitorOutput() { stop(); }

    // Opens "default" for playback and starts the thread; false with `error` set on failure.
    bool start(QString *error);
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    void run();

    SpscRing &m_ring;
    snd_pcm_t *m_pcm = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};
