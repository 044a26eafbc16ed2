#include "recording/engine/CaptureThread.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <pthread.h>

namespace {
constexpr auto LostAfter = std::chrono::milliseconds(2000);   // no frame for this long: the input is lost
constexpr auto LostAfterLongBlocks = std::chrono::milliseconds(3000);
// A stream's first block may come late (a sound server's first read can stall about 2 s): until it
// has come, the input is lost only after this allowance.
constexpr auto FirstBlockAllowance = std::chrono::milliseconds(6000);
constexpr int ReopenEveryMs = 1000;
constexpr int FailPauseMs = 10;   // between calls that keep failing at once: no busy loop
// Timing noise up to a tenth of a second, half a long block, or what the input may hand late, is no
// hole.
uint64_t missedToleranceFor(size_t blockFrames, size_t lateFrames)
{
    return std::max<uint64_t>({CaptureThread::BlockFrames, blockFrames / 2, lateFrames});
}
// A wait lasts a block and this margin: with long blocks, a block that comes a little late is no
// stall.
constexpr int WaitMarginMs = 100;
} // namespace

CaptureThread::CaptureThread(SpscRing &ring, SpscRing &monitorRing, GapQueue &gaps, bool waitForWriter,
                             uint64_t sourceFrames)
    : m_ring(ring), m_monitorRing(monitorRing), m_gaps(gaps), m_waitForWriter(waitForWriter),
      m_sourceFrames(sourceFrames)
{
}

CaptureThread::~CaptureThread()
{
    stop();
}

void CaptureThread::start(std::unique_ptr<CapturePcm> pcm, const QByteArray &name)
{
    stop();
    m_pcm = std::move(pcm);
    m_name = name;
    m_missedFrames = 0;
    m_checkMissed = true;
    m_hadFrames = false;
    m_framesSinceOpen = false;
    m_emptyCalls = 0;
    m_lostReported = false;
    m_blockFrames = 0;
    m_stop.store(false);
    m_thread = std::thread([this] { run(); });
}

void CaptureThread::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.store(true);
    m_ring.wakeProducer();
    m_pcm->interrupt();
    m_thread.join();
    m_pcm.reset();
}

AudioPeaks CaptureThread::peaks() const
{
    AudioPeaks p;
    p.sequence = m_sequence.load(std::memory_order_acquire);
    p.left = m_left.load(std::memory_order_relaxed);
    p.right = m_right.load(std::memory_order_relaxed);
    // The ring has two slots more than a reading takes: the capture thread may write the next two
    // seconds meanwhile without touching what is read, and a reading that overlapped more is
    // taken again. A slot read with the value of a later second comes with that second's count.
    uint64_t seconds = 0;
    do {
        seconds = m_seconds.load(std::memory_order_acquire);
        const uint64_t kept = std::min<uint64_t>(seconds, AudioPeaks::SecondsKept);
        for (uint64_t i = 0; i < kept; ++i) {
            const size_t slot = (seconds - 1 - i) % SecondSlots;
            p.secondLeft[i] = m_secondLeft[slot].load(std::memory_order_acquire);
            p.secondRight[i] = m_secondRight[slot].load(std::memory_order_acquire);
        }
    } while (m_seconds.load(std::memory_order_acquire) - seconds >= SecondSlots - AudioPeaks::SecondsKept);
    p.seconds = seconds;
    return p;
}

void CaptureThread::setLongBlocks(bool on)
{
    if (!m_longBlocks.exchange(on, std::memory_order_acq_rel) || on || !m_thread.joinable())
        return;
    m_pcm->interrupt();
}

uint64_t CaptureThread::heldByInput() const
{
    if (!m_thread.joinable() || !m_longBlocksInUse.load(std::memory_order_acquire))
        return 0;
    const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
    const uint64_t since = uint64_t(std::max<int64_t>(now - m_lastBlockAt.load(std::memory_order_acquire), 0));
    const uint64_t held = since * Rate / 1000000;
    return held <= LongBlockFrames + LongBlockFrames / 2 ? std::min<uint64_t>(held, LongBlockFrames) : 0;
}

double CaptureThread::cpuSeconds() const
{
    clockid_t clock;
    timespec t{};
    if (!m_thread.joinable() || pthread_getcpuclockid(const_cast<std::thread &>(m_thread).native_handle(), &clock) != 0
        || clock_gettime(clock, &t) != 0)
        return 0;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void CaptureThread::run()
{
    pthread_setname_np(pthread_self(), "kv-capture");
    m_lastProgress = m_lastFrame = Clock::now();
    while (!m_stop.load(std::memory_order_acquire)) {
        if (m_pcm->isOpen())
            readStep();
        else
            tryReopen();
    }
}

// One wait-and-read step. Whatever the input answers, it is lost once it has given no frame for
// LostAfter (FirstBlockAllowance before the first frame of a start); calls that keep failing at
// once are spaced out.
void CaptureThread::readStep()
{
    size_t wanted = blockFramesWanted();
    const int waitMs = int(wanted * 1000 / Rate) + (wanted > BlockFrames ? WaitMarginMs : 0);
    if (m_sourceFrames > 0) {
        if (m_readFrames >= m_sourceFrames) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_lastProgress = m_lastFrame = Clock::now();
            return;
        }
        wanted = size_t(std::min<uint64_t>(wanted, m_sourceFrames - m_readFrames));
    }
    const int ready = m_pcm->wait(waitMs);
    const long n = ready > 0 ? m_pcm->read(m_block.data(), wanted) : ready;
    const Clock::time_point now = Clock::now();
    if (n > 0) {
        framesArrived(size_t(n), now);
        return;
    }
    m_checkMissed = true;
    if (n < 0 && n != -EAGAIN && (m_pcm->recover(int(n)) < 0 || m_pcm->start() < 0)) {
        lose();
        return;
    }
    const bool started = m_hadFrames || m_lostReported;
    const auto lostAfter = m_blockFrames == LongBlockFrames ? LostAfterLongBlocks : LostAfter;
    if (now - m_lastProgress >= (started ? lostAfter : FirstBlockAllowance)) {
        lose();
        return;
    }
    if (ready != 0 && ++m_emptyCalls > 1)
        sleepUnlessStopped(FailPauseMs);
}

// The block size asked of the input, told again when it changes and after each opening; an input
// with fixed blocks keeps short ones.
size_t CaptureThread::blockFramesWanted()
{
    const bool longBlocks = m_longBlocks.load(std::memory_order_acquire);
    if (longBlocks != m_longBlocksAsked || m_blockFrames == 0) {
        m_longBlocksAsked = longBlocks;
        const size_t wanted = longBlocks ? LongBlockFrames : BlockFrames;
        m_blockFrames = m_pcm->setBlockFrames(wanted) ? wanted : BlockFrames;
        m_longBlocksInUse.store(m_blockFrames == LongBlockFrames, std::memory_order_release);
    }
    return m_blockFrames;
}

// Frames that follow a hole: what the time since the last frame holds beyond these frames and
// those ready behind them was missed.
void CaptureThread::countMissed(size_t frames, Clock::time_point now)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - m_lastFrame).count();
    const uint64_t elapsed = uint64_t(std::max<int64_t>(us, 0)) * Rate / 1000000;
    const long ready = m_pcm->available();
    const uint64_t covered = frames + uint64_t(std::max(ready, 0L));
    // The first frames of an opening measure the time it had none; later, a block may come late.
    const size_t late = m_framesSinceOpen ? m_pcm->lateFrames() : 0;
    if (elapsed > covered + missedToleranceFor(m_blockFrames, late))
        m_missedFrames += elapsed - covered;
}

// A hole before these frames is queued for the writer and reported: as the input's return when it
// had been lost, as an overrun when the stream had already given frames.
void CaptureThread::framesArrived(size_t frames, Clock::time_point now)
{
    if (m_checkMissed)
        countMissed(frames, now);
    m_checkMissed = false;
    m_emptyCalls = 0;
    m_lastProgress = m_lastFrame = now;
    if (m_missedFrames > 0 || m_lostReported) {
        if (m_missedFrames > 0 && !m_gaps.push({m_ring.writePos(), m_missedFrames}))
            m_droppedNotes.fetch_add(1, std::memory_order_acq_rel);
        if (m_lostReported)
            note({true, m_missedFrames});
        else if (m_hadFrames)
            m_overrunFrames.fetch_add(m_missedFrames, std::memory_order_acq_rel);
        m_missedFrames = 0;
        m_lostReported = false;
    }
    m_hadFrames = true;
    m_framesSinceOpen = true;
    m_lastBlockAt.store(std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count(),
                        std::memory_order_release);
    m_readFrames += frames;
    handleBlock(frames);
}

void CaptureThread::lose()
{
    m_pcm->close();
    m_emptyCalls = 0;
    if (!m_lostReported)
        note({false, 0});
    m_lostReported = true;
}

void CaptureThread::tryReopen()
{
    if (!sleepUnlessStopped(ReopenEveryMs))
        return;
    if (m_pcm->open(m_name, nullptr) >= 0) {
        m_lastProgress = Clock::now();
        m_blockFrames = 0;
        m_framesSinceOpen = false;
    }
}

void CaptureThread::note(const DeviceEvent &event)
{
    if (!m_deviceEvents.push(event))
        m_droppedNotes.fetch_add(1, std::memory_order_acq_rel);
}

void CaptureThread::handleBlock(size_t frames)
{
    const float gain = m_gain.load(std::memory_order_relaxed);
    if (gain != 1.0f)
        applyGain(frames, gain);
    measurePeaks(frames);
    if (m_monitor.load(std::memory_order_acquire)) {
        const size_t room = std::min(frames, m_monitorRing.freeFrames());
        m_monitorRing.write(m_block.data(), room);
    }
    pushToRing(frames);
}

void CaptureThread::applyGain(size_t frames, float gain)
{
    for (size_t i = 0; i < frames * 2; ++i) {
        const float v = float(m_block[i]) * gain;
        m_block[i] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
    }
}

void CaptureThread::measurePeaks(size_t frames)
{
    for (size_t i = 0; i < frames; ++i) {
        m_peakLeft = std::max(m_peakLeft, std::abs(int(m_block[2 * i])));
        m_peakRight = std::max(m_peakRight, std::abs(int(m_block[2 * i + 1])));
        if (++m_peakCount == PeakFrames)
            publishPeaks();
    }
}

// The peak of the last tenth of a second and, every second, the highest of the last ten.
void CaptureThread::publishPeaks()
{
    const float left = float(std::min(m_peakLeft, 32767)), right = float(std::min(m_peakRight, 32767));
    m_left.store(left, std::memory_order_relaxed);
    m_right.store(right, std::memory_order_relaxed);
    m_sequence.fetch_add(1, std::memory_order_acq_rel);
    m_peakLeft = m_peakRight = 0;
    m_peakCount = 0;
    m_secondPeakLeft = std::max(m_secondPeakLeft, left);
    m_secondPeakRight = std::max(m_secondPeakRight, right);
    if (++m_peaksThisSecond < Rate / PeakFrames)
        return;
    const uint64_t second = m_seconds.load(std::memory_order_relaxed);
    m_secondLeft[second % SecondSlots].store(m_secondPeakLeft, std::memory_order_release);
    m_secondRight[second % SecondSlots].store(m_secondPeakRight, std::memory_order_release);
    m_seconds.store(second + 1, std::memory_order_release);
    m_secondPeakLeft = m_secondPeakRight = 0;
    m_peaksThisSecond = 0;
}

// A full ring drops what does not fit and counts it; only an unpaced source waits for the writer.
void CaptureThread::pushToRing(size_t frames)
{
    size_t room = m_ring.freeFrames();
    if (room < frames && m_waitForWriter)
        room = m_ring.waitForRoom(frames, m_stop);
    const size_t kept = std::min(room, frames);
    m_ring.write(m_block.data(), kept);
    if (kept < frames)
        m_overrunFrames.fetch_add(frames - kept, std::memory_order_acq_rel);
}

bool CaptureThread::sleepUnlessStopped(int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (m_stop.load(std::memory_order_acquire))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, ms - waited)));
    }
    return !m_stop.load(std::memory_order_acquire);
}
