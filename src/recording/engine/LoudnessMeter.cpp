#include "recording/engine/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

struct LoudnessMeter::State {
    ebur128_state *st = nullptr;
    ~State()
    {
        if (st)
            ebur128_destroy(&st);
    }
};

// The histogram keeps the memory of an hour's measurement bounded.
LoudnessMeter::LoudnessMeter(int channels, int rate)
    : m_state(std::make_unique<State>()), m_truePeak(channels), m_channels(std::max(1, channels)),
      m_blockFrames(size_t(std::max(10, rate / 10)))
{
    m_state->st = ebur128_init(unsigned(m_channels), unsigned(std::max(1, rate)),
                               EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_S | EBUR128_MODE_HISTOGRAM);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const int16_t *frames, size_t count)
{
    if (!m_state->st)
        return;
    m_truePeak.add(frames, count);
    while (count > 0) {
        const size_t n = std::min(count, m_blockFrames - m_inBlock);
        ebur128_add_frames_short(m_state->st, frames, n);
        frames += n * size_t(m_channels);
        count -= n;
        m_inBlock += n;
        if (m_inBlock == m_blockFrames) {
            m_inBlock = 0;
            takeBlockFigures();
        }
    }
}

// The momentary figure is read every 100 ms of audio, once 400 ms are in; the short-term one, which
// sums three seconds of samples at each reading, once a second, once three seconds are in: its
// highest value is that of the windows ending on a whole second.
void LoudnessMeter::takeBlockFigures()
{
    ++m_blocks;
    double momentary = -HUGE_VAL, shortTerm = -HUGE_VAL;
    if (m_blocks >= 4 && ebur128_loudness_momentary(m_state->st, &momentary) == EBUR128_SUCCESS)
        m_maxMomentary = std::max(m_maxMomentary, momentary);
    if (m_blocks >= 30 && m_blocks % 10 == 0 && ebur128_loudness_shortterm(m_state->st, &shortTerm) == EBUR128_SUCCESS) {
        m_maxShortTerm = std::max(m_maxShortTerm, shortTerm);
        m_shortTerm.store(shortTerm, std::memory_order_relaxed);
    }
}

FileLoudness LoudnessMeter::figures() const
{
    FileLoudness f;
    if (!m_state->st || m_blocks < 4)
        return f;
    f.valid = ebur128_loudness_global(m_state->st, &f.integrated) == EBUR128_SUCCESS;
    if (ebur128_loudness_range(m_state->st, &f.range) != EBUR128_SUCCESS)
        f.range = 0;
    f.truePeak = m_truePeak.maxTruePeak() > 0 ? 20 * std::log10(m_truePeak.maxTruePeak()) : -HUGE_VAL;
    f.maxMomentary = m_maxMomentary;
    f.maxShortTerm = m_maxShortTerm;
    return f;
}
