#pragma once
// The last frames (44100 Hz, stereo, 16 bits) written to a file, up to a fixed number: what the
// next file of an overlapping hour split begins with. Memory is taken once, when it is made.
// Writer thread.

#include <cstddef>
#include <cstdint>
#include <vector>

class FrameHistory {
public:
    explicit FrameHistory(size_t capacityFrames = 0);

    void append(const int16_t *frames, size_t count);
    size_t frames() const { return m_frames; }
    // The frames kept, oldest first, interleaved.
    std::vector<int16_t> linear() const;

private:
    size_t m_capacity;
    std::vector<int16_t> m_samples;
    size_t m_next = 0;     // frame index where the next frame goes
    size_t m_frames = 0;
};
