#pragma once
// Lock-free single-producer/single-consumer ring of interleaved 16-bit stereo frames.
// The capture thread is the only producer, the writer thread the only consumer. Positions count
// frames since the ring was made and never wrap, so they also name samples of the stream.
// The consumer may sleep until the producer has added a quarter of a second (or a quarter of the
// ring) since its last wake-up; waking it takes no lock.

#include "recording/engine/WakeSignal.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class SpscRing {
public:
    static constexpr int Channels = 2;
    static constexpr size_t WakeFrames = 44100 / 4;

    explicit SpscRing(size_t minFrames)
    {
        size_t cap = 1;
        while (cap < minFrames)
            cap <<= 1;
        m_capacity = cap;
        m_wakeFrames = std::max<size_t>(1, std::min(WakeFrames, cap / 4));
        m_data.assign(cap * Channels, 0);
    }

    size_t capacity() const { return m_capacity; }
    uint64_t writePos() const { return m_write.load(std::memory_order_acquire); }
    uint64_t readPos() const { return m_read.load(std::memory_order_acquire); }

    // Producer side.
    size_t freeFrames() const
    {
        return m_capacity - size_t(m_write.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
    }
    void write(const int16_t *frames, size_t count)
    {
        const uint64_t w = m_write.load(std::memory_order_relaxed);
        const size_t at = size_t(w & (m_capacity - 1));
        const size_t first = count < m_capacity - at ? count : m_capacity - at;
        std::memcpy(&m_data[at * Channels], frames, first * Channels * sizeof(int16_t));
        if (count > first)
            std::memcpy(&m_data[0], frames + first * Channels, (count - first) * Channels * sizeof(int16_t));
        m_write.store(w + count, std::memory_order_release);
        if (w + count - m_lastWake >= m_wakeFrames) {
            m_lastWake = w + count;
            m_consumerWake.signal();
        }
    }

    // Producer side, for a source that is not paced by a clock (a file in tests and benches):
    // waits until `count` frames fit or `stop` is set, and returns the room there is.
    size_t waitForRoom(size_t count, const std::atomic<bool> &stop)
    {
        m_consumerWake.signal();
        for (;;) {
            const uint32_t seen = m_consumed.load(std::memory_order_acquire);
            const size_t room = freeFrames();
            if (room >= count || stop.load(std::memory_order_acquire))
                return room;
            m_consumed.wait(seen, std::memory_order_acquire);
        }
    }
    // Any thread: a producer waiting for room looks again.
    void wakeProducer()
    {
        m_consumed.fetch_add(1, std::memory_order_release);
        m_consumed.notify_all();
    }

    // Consumer side: a contiguous run of readable frames (at most `maxFrames`), then consume.
    size_t peek(const int16_t **frames, size_t maxFrames) const
    {
        const uint64_t r = m_read.load(std::memory_order_relaxed);
        const size_t avail = size_t(m_write.load(std::memory_order_acquire) - r);
        const size_t at = size_t(r & (m_capacity - 1));
        size_t n = avail < m_capacity - at ? avail : m_capacity - at;
        if (n > maxFrames)
            n = maxFrames;
        *frames = &m_data[at * Channels];
        return n;
    }
    void consume(size_t count)
    {
        m_read.store(m_read.load(std::memory_order_relaxed) + count, std::memory_order_release);
        wakeProducer();
    }
    // Sleeps until the producer has added frames, wakeConsumer was called or `timeoutMs` has passed
    // (a negative time-out waits for ever).
    void waitForData(int timeoutMs) { m_consumerWake.wait(timeoutMs); }
    // Any thread: the consumer has something else to do (a command).
    void wakeConsumer() { m_consumerWake.signal(); }

private:
    size_t m_capacity = 0;
    size_t m_wakeFrames = 1;
    uint64_t m_lastWake = 0;   // producer only
    std::vector<int16_t> m_data;
    WakeSignal m_consumerWake;
    std::atomic<uint32_t> m_consumed{0};
    alignas(64) std::atomic<uint64_t> m_write{0};
    alignas(64) std::atomic<uint64_t> m_read{0};
};
