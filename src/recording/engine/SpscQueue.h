#pragma once
// Lock-free single-producer/single-consumer queue of a fixed number of small records, for notes
// between two threads (the capture thread and the writer, the capture thread and the UI thread).
// It never grows: a push into a full queue fails and the producer counts what it could not queue.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

template <typename T, size_t Capacity>
class SpscQueue {
public:
    // Producer side.
    bool push(const T &item)
    {
        const uint64_t w = m_write.load(std::memory_order_relaxed);
        if (w - m_read.load(std::memory_order_acquire) == Capacity)
            return false;
        m_items[w % Capacity] = item;
        m_write.store(w + 1, std::memory_order_release);
        return true;
    }

    // Consumer side.
    bool peek(T *item) const
    {
        const uint64_t r = m_read.load(std::memory_order_relaxed);
        if (r == m_write.load(std::memory_order_acquire))
            return false;
        *item = m_items[r % Capacity];
        return true;
    }
    void pop() { m_read.store(m_read.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    bool take(T *item)
    {
        if (!peek(item))
            return false;
        pop();
        return true;
    }

private:
    std::array<T, Capacity> m_items{};
    alignas(64) std::atomic<uint64_t> m_write{0};
    alignas(64) std::atomic<uint64_t> m_read{0};
};
