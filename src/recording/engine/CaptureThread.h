#pragma once
// The capture thread: reads the ALSA PCM (2 channels, 44100 Hz, S16) and copies each block into
// the recording ring and, while listening, into the listening ring; measures per-channel peaks
// about 20 times a second. Its read loop never allocates, locks, logs or touches the disk; it only
// reopens a lost device (about once a second) outside that loop. State is shared through atomics.

#include "recording/AudioCtl.h"
#include "recording/engine/SpscRing.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

typedef struct _snd_pcm snd_pcm_t;

class CaptureThread {
public:
    static constexpr unsigned Rate = 44100;
    static constexpr size_t BlockFrames = 1024;
    static constexpr size_t PeakFrames = Rate / 20;

    // `sourceFrames` > 0 stops reading after that many frames: a source of known length
    // (a file through ALSA's file plugin) for tests and benches.
    CaptureThread(SpscRing &ring, SpscRing &monitorRing, int fullRingWaitMs, uint64_t sourceFrames = 0);
    ~CaptureThread();

    // Opens a PCM for capture in the engine's format; nullptr with `error` set on failure.
    static snd_pcm_t *openPcm(const QByteArray &name, QString *error);

    // Runs the thread on an opened PCM (which it then owns) until stop().
    void start(snd_pcm_t *pcm, const QByteArray &name);
    void stop();
    bool running() const { return m_thread.joinable(); }

    AudioPeaks peaks() const;
    uint64_t overrunFrames() const { return m_overrunFrames.load(std::memory_order_acquire); }
    uint32_t lostCount() const { return m_lost.load(std::memory_order_acquire); }
    uint32_t backCount() const { return m_back.load(std::memory_order_acquire); }
    void setGain(float gain) { m_gain.store(gain, std::memory_order_relaxed); }
    void setMonitor(bool on) { m_monitor.store(on, std::memory_order_release); }

private:
    void run();
    bool readOnce();
    void handleBlock(size_t frames);
    void applyGain(size_t frames, float gain);
    void measurePeaks(size_t frames);
    void pushToRing(size_t frames);
    void deviceLost();
    void tryReopen();
    bool sleepUnlessStopped(int ms);

    SpscRing &m_ring;
    SpscRing &m_monitorRing;
    int m_fullRingWaitMs;
    uint64_t m_sourceFrames;
    uint64_t m_readFrames = 0;
    snd_pcm_t *m_pcm = nullptr;
    QByteArray m_name;
    unsigned long m_bufferFrames = 0;
    int m_idleWaits = 0;
    std::thread m_thread;
    std::array<int16_t, BlockFrames * 2> m_block{};
    int m_peakLeft = 0;
    int m_peakRight = 0;
    size_t m_peakCount = 0;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_monitor{false};
    std::atomic<float> m_gain{1.0f};
    std::atomic<float> m_left{0};
    std::atomic<float> m_right{0};
    std::atomic<uint64_t> m_sequence{0};
    std::atomic<uint64_t> m_overrunFrames{0};
    std::atomic<uint32_t> m_lost{0};
    std::atomic<uint32_t> m_back{0};
};
