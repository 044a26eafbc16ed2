#include "recording/engine/TruePeakMeter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int Taps = TruePeakMeter::Factor * TruePeakMeter::TapsPerPhase;
constexpr size_t Stretch = 8;   // frames judged at once

double besselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// A Kaiser-windowed sinc cut at the original rate's Nyquist frequency, split into its four phases,
// each taken as it meets the window of samples oldest first; each phase passes a constant unchanged.
struct Filter {
    std::array<std::array<float, TruePeakMeter::TapsPerPhase>, TruePeakMeter::Factor> phase{};
    // The same by tap, the four phases side by side: what the interpolation reads.
    std::array<std::array<float, TruePeakMeter::Factor>, TruePeakMeter::TapsPerPhase> byTap{};
    double gain = 0;   // the most any phase can make of samples at most 1: the bound of the skip

    Filter()
    {
        constexpr double beta = 7.0, centre = (Taps - 1) / 2.0;
        for (int n = 0; n < Taps; ++n) {
            const double x = (n - centre) / TruePeakMeter::Factor;
            const double sinc = x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
            const double r = (n - centre) / centre;
            const double window = besselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / besselI0(beta);
            phase[size_t(n % TruePeakMeter::Factor)][size_t(TruePeakMeter::TapsPerPhase - 1 - n / TruePeakMeter::Factor)] =
                float(sinc * window);
        }
        for (auto &p : phase) {
            double sum = 0, absSum = 0;
            for (float h : p)
                sum += h;
            for (float &h : p) {
                h = float(h / sum);
                absSum += std::abs(h);
            }
            gain = std::max(gain, absSum);
        }
        for (size_t k = 0; k < byTap.size(); ++k)
            for (size_t p = 0; p < phase.size(); ++p)
                byTap[k][p] = phase[p][k];
    }
};

const Filter &filter()
{
    static const Filter f;
    return f;
}
}

TruePeakMeter::TruePeakMeter(int channels) : m_channels(std::max(1, channels)), m_history(size_t(m_channels))
{
}

void TruePeakMeter::add(const int16_t *frames, size_t count)
{
    while (count > 0) {
        const size_t n = std::min(count, Stretch);
        addStretch(frames, n);
        frames += n * size_t(m_channels);
        count -= n;
    }
}

// The values between the samples of the stretch depend on the samples of the stretch and on the
// last ones before it: when even the most the filter can make of the loudest of them stays under
// the highest peak found, the stretch only moves the history on.
void TruePeakMeter::addStretch(const int16_t *frames, size_t count)
{
    const Filter &f = filter();
    int loudest = 0;
    for (size_t i = 0; i < count * size_t(m_channels); ++i)
        loudest = std::max(loudest, std::abs(int(frames[i])));
    const float before = *std::max_element(m_recentLoudest.begin(), m_recentLoudest.end());
    const double bound = std::max(double(before), loudest / 32768.0) * f.gain;
    const bool interpolate = bound > m_max;
    m_max = std::max(m_max, loudest / 32768.0);
    for (size_t i = 0; i < count; ++i) {
        float frameLoudest = 0;
        for (int c = 0; c < m_channels; ++c) {
            auto &h = m_history[size_t(c)];
            const float v = float(frames[i * size_t(m_channels) + size_t(c)]) / 32768.0f;
            h[m_filled] = h[m_filled + TapsPerPhase] = v;
            frameLoudest = std::max(frameLoudest, std::abs(v));
            if (interpolate)
                m_max = std::max(m_max, interpolatedPeak(&h[m_filled + 1]));
        }
        m_recentLoudest[m_filled] = frameLoudest;
        m_filled = (m_filled + 1) % TapsPerPhase;
    }
}

// The four values the newest sample's window makes, `history` its samples oldest first.
double TruePeakMeter::interpolatedPeak(const float *history) const
{
    const auto &taps = filter().byTap;
    std::array<float, Factor> y{};
    for (size_t k = 0; k < taps.size(); ++k)
        for (size_t p = 0; p < y.size(); ++p)
            y[p] += taps[k][p] * history[k];
    float peak = 0;
    for (float v : y)
        peak = std::max(peak, std::abs(v));
    return peak;
}
