/*
 * Blocks pass through an optional downmix, then an optional resampler; the result points into the
 * caller's block or a member buffer that the next call overwrites, and flush() is repeated until
 * it gives no frames.
 */
#include "recording/engine/SampleConverter.h"

#include <soxr.h>

SampleConverter::SampleConverter(int rate, int channels)
    : m_rate(rate), m_channels(channels), m_passThrough(rate == InputRate && channels == 2)
{
    if (m_channels == 1)
        m_mono.resize(MaxBlock);
    if (m_rate != InputRate) {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        m_soxr = soxr_create(InputRate, m_rate, unsigned(m_channels), &error, &io, &quality, nullptr);
        // Room for the converted block plus 1024 frames: at 22050 Hz, 8192 frames become 4096, so
        // 5120 fit.
        m_out.resize((MaxBlock * size_t(m_rate) / InputRate + 1024) * size_t(m_channels));
    }
}

SampleConverter::~SampleConverter()
{
    if (m_soxr)
        soxr_delete(m_soxr);
}

const int16_t *SampleConverter::convert(const int16_t *stereo, size_t count, size_t *outCount)
{
    const int16_t *in = stereo;
    if (m_channels == 1) {
        // Summed as int: 32767 + 32767 exceeds 16 bits, its half does not.
        for (size_t i = 0; i < count; ++i)
            m_mono[i] = int16_t((int(stereo[2 * i]) + int(stereo[2 * i + 1])) / 2);
        in = m_mono.data();
    }
    if (!m_soxr) {
        *outCount = count;
        return in;
    }
    size_t done = 0;
    size_t produced = 0;
    soxr_process(m_soxr, in, count, &done, m_out.data(), m_out.size() / size_t(m_channels), &produced);
    *outCount = produced;
    return m_out.data();
}

const int16_t *SampleConverter::flush(size_t *outCount)
{
    *outCount = 0;
    if (!m_soxr)
        return m_out.data();
    // Null input tells soxr that the stream has ended, so it releases its delayed frames.
    soxr_process(m_soxr, nullptr, 0, nullptr, m_out.data(), m_out.size() / size_t(m_channels), outCount);
    return m_out.data();
}
