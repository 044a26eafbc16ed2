#pragma once
// The loudness of one file as it is written: integrated loudness, loudness range and the highest
// true peak of the whole file, the highest momentary (400 ms) and short-term (3 s) loudness reached,
// and the short-term loudness of the last three seconds for the live display. Writer thread, but
// the short-term figure may be read from any thread.

#include "recording/AudioCtl.h"
#include "recording/engine/TruePeakMeter.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class LoudnessMeter {
public:
    LoudnessMeter(int channels, int rate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter &) = delete;
    LoudnessMeter &operator=(const LoudnessMeter &) = delete;

    // Interleaved frames at the meter's rate and channel count.
    void add(const int16_t *frames, size_t count);
    // The whole file's figures; not valid before the first 400 ms.
    FileLoudness figures() const;
    // LUFS, of the three seconds up to the last whole second; -HUGE_VAL while silent or before three
    // seconds.
    double shortTerm() const { return m_shortTerm.load(std::memory_order_relaxed); }

private:
    void takeBlockFigures();

    struct State;   // libebur128's measurement
    std::unique_ptr<State> m_state;
    TruePeakMeter m_truePeak;
    int m_channels;
    size_t m_blockFrames;          // 100 ms: how often the momentary and short-term figures are read
    size_t m_inBlock = 0;
    size_t m_blocks = 0;
    double m_maxMomentary = -HUGE_VAL;
    double m_maxShortTerm = -HUGE_VAL;
    std::atomic<double> m_shortTerm{-HUGE_VAL};
};
