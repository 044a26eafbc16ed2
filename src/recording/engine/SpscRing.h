#pragma once
// Lock-free single-producer/single-consumer ring of interleaved 16-bit stereo frames.
// The capture thread is the only producer, the writer thread the only consumer. Positions count
// frames since the ring was made and never wrap, so they also name samples of the stream.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class SpscRing {
public:
    static constexpr int Channels = 2;

    explicit SpscRing(size_t minFrames)
    {
        size_t cap = 1;
        while (cap < minFrames)
            cap <<= 1;
        m_capacity = cap;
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
    void consume(size_t count) { m_read.store(m_read.load(std::memory_order_relaxed) + count, std::memory_order_release); }

private:
    size_t m_capacity = 0;
    std::vector<int16_t> m_data;
    alignas(64) std::atomic<uint64_t> m_write{0};
    alignas(64) std::atomic<uint64_t> m_read{0};
};
