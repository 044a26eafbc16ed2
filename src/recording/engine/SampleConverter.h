#pragma once
// Turns the captured stream (44100 Hz, stereo, 16 bits) into the rate and channel count of a
// parameter set: stereo to mono by averaging, rate conversion through libsoxr. Buffers are
// sized once for the largest block. Runs on the writer thread.

#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

class SampleConverter {
public:
    static constexpr int InputRate = 44100;
    static constexpr size_t MaxBlock = 8192;   // largest input block, in frames

    SampleConverter(int rate, int channels);
    ~SampleConverter();
    SampleConverter(const SampleConverter &) = delete;
    SampleConverter &operator=(const SampleConverter &) = delete;

    bool passThrough() const { return m_passThrough; }
    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // Converts `count` stereo frames (count <= MaxBlock); returns the output and its frame count.
    const int16_t *convert(const int16_t *stereo, size_t count, size_t *outCount);
    // The frames the resampler still holds, at the end of a file.
    const int16_t *flush(size_t *outCount);

private:
    int m_rate;
    int m_channels;
    bool m_passThrough;
    soxr *m_soxr = nullptr;
    std::vector<int16_t> m_mono;
    std::vector<int16_t> m_out;
};
