#pragma once
// The highest true peak of interleaved 16-bit audio: the samples and the values between them, found
// by oversampling four times through a 48-tap interpolation filter. A stretch whose samples are too
// low for any value between them to pass the highest peak found so far is not interpolated, which
// leaves most of programme audio to a cheap scan. Used by one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TruePeakMeter {
public:
    explicit TruePeakMeter(int channels);

    void add(const int16_t *frames, size_t count);
    // On the scale where a full-scale sample is 1; 0 before any audio.
    double maxTruePeak() const { return m_max; }

    static constexpr int Factor = 4;
    static constexpr int TapsPerPhase = 12;

private:
    void addStretch(const int16_t *frames, size_t count);
    double interpolatedPeak(const float *history) const;

    int m_channels;
    // Per channel, the last samples, newest last, twice over so that a window is always contiguous.
    std::vector<std::array<float, 2 * TapsPerPhase>> m_history;
    size_t m_filled = 0;   // how far the newest half is written
    std::array<float, TapsPerPhase> m_recentLoudest{};   // of the window's frames, all channels, by slot
    double m_max = 0;
};
