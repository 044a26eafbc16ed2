/*
 * Keeps the newest stereo frames in a ring: append() overwrites the oldest once it is full, and
 * linear() copies them out in order. Indexes count frames, so each is doubled to reach its
 * samples.
 */
#include "recording/engine/FrameHistory.h"

#include <algorithm>

FrameHistory::FrameHistory(size_t capacityFrames) : m_capacity(capacityFrames), m_samples(capacityFrames * 2)
{
}

void FrameHistory::append(const int16_t *frames, size_t count)
{
    if (m_capacity == 0)
        return;
    if (count > m_capacity) {   // only the newest ones can stay
        frames += (count - m_capacity) * 2;
        count = m_capacity;
    }
    while (count > 0) {
        // Stops at the end of the ring; the next pass goes on from index 0.
        const size_t n = std::min(count, m_capacity - m_next);
        std::copy_n(frames, n * 2, m_samples.begin() + std::ptrdiff_t(m_next * 2));
        m_next = (m_next + n) % m_capacity;
        m_frames = std::min(m_frames + n, m_capacity);
        frames += n * 2;
        count -= n;
    }
}

std::vector<int16_t> FrameHistory::linear() const
{
    std::vector<int16_t> out;
    out.reserve(m_frames * 2);
    // With capacity 5, a full ring and m_next 2, the oldest is frame 2. The max avoids a modulo by
    // zero.
    const size_t oldest = (m_next + m_capacity - m_frames) % std::max<size_t>(m_capacity, 1);
    for (size_t done = 0; done < m_frames;) {
        const size_t from = (oldest + done) % m_capacity;
        const size_t n = std::min(m_frames - done, m_capacity - from);
        out.insert(out.end(), m_samples.begin() + std::ptrdiff_t(from * 2), m_samples.begin() + std::ptrdiff_t((from + n) * 2));
        done += n;
    }
    return out;
}
