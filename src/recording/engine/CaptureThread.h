#pragma once
// The capture thread: reads the input (2 channels, 44100 Hz, S16) and copies each block into the
// recording ring and, while listening, into the listening ring; measures per-channel peaks 10
// times a second and the highest of each second. It wakes once per block: 100 ms, or about a
// second when nothing needs the levels at once (an input that can change its block size on the run). An input
// that gives no frame for 2 s, whatever its calls answer, is lost: it is closed and reopened about
// once a second. A stream just started has 6 s to give its first frame (a sound server's first
// read can stall). When frames come after a start, a failure, a wait that timed out or a reopen,
// the time they do not cover is counted as missed and queued as a gap for the writer. The read
// loop never allocates, locks, logs or touches the disk; state is shared through atomics and
// fixed-size queues.

#include "recording/engine/CapturePcm.h"
#include "recording/engine/SpscRing.h"
#include "recording/engine/StreamGap.h"

#include "recording/AudioCtl.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

class CaptureThread {
public:
    static constexpr unsigned Rate = 44100;
    static constexpr size_t BlockFrames = Rate / 10;
    static constexpr size_t LongBlockFrames = Rate;
    static constexpr size_t PeakFrames = Rate / 10;

    // The input was lost (`gapFrames` 0) or gives frames again after `gapFrames` missed.
    struct DeviceEvent {
        bool back = false;
        uint64_t gapFrames = 0;
    };

    // `sourceFrames` > 0 stops reading after that many frames: a source of known length
    // (a file through ALSA's file plugin) for tests and benches. `waitForWriter`: a full ring waits
    // for the writer instead of dropping frames (an unpaced source, never the program).
    CaptureThread(SpscRing &ring, SpscRing &monitorRing, GapQueue &gaps, bool waitForWriter, uint64_t sourceFrames = 0);
    ~CaptureThread();

    // Runs the thread on an opened input (which it then owns) until stop().
    void start(std::unique_ptr<CapturePcm> pcm, const QByteArray &name);
    void stop();
    bool running() const { return m_thread.joinable(); }

    AudioPeaks peaks() const;
    uint64_t overrunFrames() const { return m_overrunFrames.load(std::memory_order_acquire); }
    // UI thread: the next loss or return of the input, in order.
    bool takeDeviceEvent(DeviceEvent *event) { return m_deviceEvents.take(event); }
    // Losses and returns, and gaps, that found their queue full.
    uint64_t droppedNotes() const { return m_droppedNotes.load(std::memory_order_acquire); }
    // CPU time the running thread has used, in seconds.
    double cpuSeconds() const;
    void setGain(float gain) { m_gain.store(gain, std::memory_order_relaxed); }
    void setMonitor(bool on) { m_monitor.store(on, std::memory_order_release); }
    // Long blocks when no one watches the levels or listens: fewer wake-ups, same stream. Short
    // ones are taken at once, not after the long block being waited for.
    void setLongBlocks(bool on);
    // Frames the input has captured but not handed yet: with long blocks, about the time since the
    // last block; 0 with short ones, or when no block has come for longer than one takes.
    uint64_t heldByInput() const;

private:
    using Clock = std::chrono::steady_clock;

    void run();
    void readStep();
    size_t blockFramesWanted();
    void framesArrived(size_t frames, Clock::time_point now);
    void countMissed(size_t frames, Clock::time_point now);
    void lose();
    void tryReopen();
    void handleBlock(size_t frames);
    void applyGain(size_t frames, float gain);
    void measurePeaks(size_t frames);
    void publishPeaks();
    void pushToRing(size_t frames);
    void note(const DeviceEvent &event);
    bool sleepUnlessStopped(int ms);

    SpscRing &m_ring;
    SpscRing &m_monitorRing;
    GapQueue &m_gaps;
    bool m_waitForWriter;
    uint64_t m_sourceFrames;
    std::unique_ptr<CapturePcm> m_pcm;
    QByteArray m_name;
    std::thread m_thread;

    // Capture thread only.
    uint64_t m_readFrames = 0;
    std::array<int16_t, LongBlockFrames * 2> m_block{};
    size_t m_blockFrames = 0;           // the input's block size (0: to be asked)
    bool m_longBlocksAsked = false;
    int m_peakLeft = 0;
    int m_peakRight = 0;
    size_t m_peakCount = 0;
    float m_secondPeakLeft = 0;
    float m_secondPeakRight = 0;
    size_t m_peaksThisSecond = 0;
    Clock::time_point m_lastProgress;   // last frame read, or the input (re)opened
    Clock::time_point m_lastFrame;      // when the last frame was read
    uint64_t m_missedFrames = 0;        // missed since then
    bool m_checkMissed = true;          // the next frames may follow a hole in the stream
    bool m_hadFrames = false;           // a hole before the stream's first frames is no overrun
    bool m_framesSinceOpen = false;     // the input gave frames since it was last opened
    int m_emptyCalls = 0;               // calls in a row that returned at once without a frame
    bool m_lostReported = false;

    SpscQueue<DeviceEvent, 32> m_deviceEvents;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_monitor{false};
    std::atomic<bool> m_longBlocks{false};
    std::atomic<bool> m_longBlocksInUse{false};
    std::atomic<int64_t> m_lastBlockAt{0};   // steady clock, in microseconds
    std::atomic<float> m_gain{1.0f};
    std::atomic<float> m_left{0};
    std::atomic<float> m_right{0};
    static constexpr size_t SecondSlots = AudioPeaks::SecondsKept + 2;
    std::array<std::atomic<float>, SecondSlots> m_secondLeft{};
    std::array<std::atomic<float>, SecondSlots> m_secondRight{};
    std::atomic<uint64_t> m_seconds{0};
    std::atomic<uint64_t> m_sequence{0};
    std::atomic<uint64_t> m_overrunFrames{0};
    std::atomic<uint64_t> m_droppedNotes{0};
};
