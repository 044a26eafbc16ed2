#include "recording/engine/CaptureThread.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {
constexpr int WaitSliceMs = 100;
constexpr int StallLimitMs = 2000;   // a device silent this long is lost
constexpr int ReopenEveryMs = 1000;

QString alsaError(const char *what, int err)
{
    return QStringLiteral("%1 : %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(snd_strerror(err)));
}

int configure(snd_pcm_t *pcm, QString *error)
{
    snd_pcm_hw_params_t *hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    unsigned rate = CaptureThread::Rate;
    snd_pcm_uframes_t period = CaptureThread::BlockFrames;
    unsigned bufferTime = 500000;
    if (err >= 0)
        err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0)
        err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE);
    if (err >= 0)
        err = snd_pcm_hw_params_set_channels(pcm, hw, 2);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0);
    if (err < 0) {
        *error = alsaError("format de capture refusé", err);
        return err;
    }
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferTime, nullptr);
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0)
        *error = alsaError("paramètres de capture refusés", err);
    return err;
}
} // namespace

CaptureThread::CaptureThread(SpscRing &ring, SpscRing &monitorRing, int fullRingWaitMs, uint64_t sourceFrames)
    : m_ring(ring), m_monitorRing(monitorRing), m_fullRingWaitMs(fullRingWaitMs), m_sourceFrames(sourceFrames)
{
}

CaptureThread::~CaptureThread()
{
    stop();
}

snd_pcm_t *CaptureThread::openPcm(const QByteArray &name, QString *error)
{
    snd_pcm_t *pcm = nullptr;
    int err = snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (err < 0) {
        *error = alsaError("ouverture impossible", err);
        return nullptr;
    }
    if ((err = configure(pcm, error)) >= 0 && (err = snd_pcm_prepare(pcm)) >= 0 && (err = snd_pcm_start(pcm)) < 0)
        *error = alsaError("démarrage de la capture impossible", err);
    if (err < 0) {
        if (error->isEmpty())
            *error = alsaError("préparation impossible", err);
        snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

void CaptureThread::start(snd_pcm_t *pcm, const QByteArray &name)
{
    stop();
    m_pcm = pcm;
    m_name = name;
    snd_pcm_uframes_t period = 0;
    snd_pcm_get_params(m_pcm, &m_bufferFrames, &period);
    m_stop.store(false);
    m_thread = std::thread([this] { run(); });
}

void CaptureThread::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.store(true);
    m_thread.join();
    if (m_pcm) {
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }
}

AudioPeaks CaptureThread::peaks() const
{
    AudioPeaks p;
    p.sequence = m_sequence.load(std::memory_order_acquire);
    p.left = m_left.load(std::memory_order_relaxed);
    p.right = m_right.load(std::memory_order_relaxed);
    return p;
}

void CaptureThread::run()
{
    while (!m_stop.load(std::memory_order_acquire)) {
        if (!m_pcm)
            tryReopen();
        else if (!readOnce())
            deviceLost();
    }
}

// One wait-and-read step; false when the device failed beyond recovery.
bool CaptureThread::readOnce()
{
    const int ready = snd_pcm_wait(m_pcm, WaitSliceMs);
    if (ready == 0) {
        m_idleWaits += 1;
        return m_idleWaits * WaitSliceMs < StallLimitMs;
    }
    size_t wanted = BlockFrames;
    if (m_sourceFrames > 0) {
        if (m_readFrames >= m_sourceFrames) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return true;
        }
        wanted = size_t(std::min<uint64_t>(wanted, m_sourceFrames - m_readFrames));
    }
    const snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, m_block.data(), wanted);
    if (n > 0) {
        m_idleWaits = 0;
        m_readFrames += uint64_t(n);
        handleBlock(size_t(n));
        return true;
    }
    if (n == -EAGAIN || n == 0)
        return true;
    if (n == -EPIPE || n == -ESTRPIPE)
        m_overrunFrames.fetch_add(m_bufferFrames, std::memory_order_acq_rel);
    if (snd_pcm_recover(m_pcm, int(n), 1) < 0)
        return false;
    return snd_pcm_start(m_pcm) >= 0 || snd_pcm_state(m_pcm) == SND_PCM_STATE_RUNNING;
}

void CaptureThread::handleBlock(size_t frames)
{
    const float gain = m_gain.load(std::memory_order_relaxed);
    if (gain != 1.0f)
        applyGain(frames, gain);
    measurePeaks(frames);
    if (m_monitor.load(std::memory_order_acquire)) {
        const size_t room = std::min(frames, m_monitorRing.freeFrames());
        m_monitorRing.write(m_block.data(), room);
    }
    pushToRing(frames);
}

void CaptureThread::applyGain(size_t frames, float gain)
{
    for (size_t i = 0; i < frames * 2; ++i) {
        const float v = float(m_block[i]) * gain;
        m_block[i] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
    }
}

void CaptureThread::measurePeaks(size_t frames)
{
    for (size_t i = 0; i < frames; ++i) {
        m_peakLeft = std::max(m_peakLeft, std::abs(int(m_block[2 * i])));
        m_peakRight = std::max(m_peakRight, std::abs(int(m_block[2 * i + 1])));
        if (++m_peakCount == PeakFrames) {
            m_left.store(float(std::min(m_peakLeft, 32767)), std::memory_order_relaxed);
            m_right.store(float(std::min(m_peakRight, 32767)), std::memory_order_relaxed);
            m_sequence.fetch_add(1, std::memory_order_acq_rel);
            m_peakLeft = m_peakRight = 0;
            m_peakCount = 0;
        }
    }
}

// A full ring waits a little for the writer, then drops what does not fit and counts it.
void CaptureThread::pushToRing(size_t frames)
{
    size_t room = m_ring.freeFrames();
    for (int waited = 0; room < frames && waited < m_fullRingWaitMs && !m_stop.load(std::memory_order_relaxed);
         ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        room = m_ring.freeFrames();
    }
    const size_t kept = std::min(room, frames);
    m_ring.write(m_block.data(), kept);
    if (kept < frames)
        m_overrunFrames.fetch_add(frames - kept, std::memory_order_acq_rel);
}

void CaptureThread::deviceLost()
{
    snd_pcm_close(m_pcm);
    m_pcm = nullptr;
    m_idleWaits = 0;
    m_lost.fetch_add(1, std::memory_order_acq_rel);
}

void CaptureThread::tryReopen()
{
    if (!sleepUnlessStopped(ReopenEveryMs))
        return;
    QString error;
    m_pcm = openPcm(m_name, &error);
    if (m_pcm)
        m_back.fetch_add(1, std::memory_order_acq_rel);
}

bool CaptureThread::sleepUnlessStopped(int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (m_stop.load(std::memory_order_acquire))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !m_stop.load(std::memory_order_acquire);
}
