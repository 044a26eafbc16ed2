/*
 * start() drains the ring before the worker that plays it exists, and stop() joins that worker
 * before closing the device, so the two sides never use the ring or the PCM handle at once.
 */
#include "recording/engine/MonitorOutput.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <pthread.h>

bool MonitorOutput::start(QString *error)
{
    if (running())
        return true;
    int err = snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    // The latency is in microseconds, so 200000 asks for 200 ms; the 1 before it lets ALSA
    // resample.
    if (err >= 0)
        err = snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, 44100, 1, 200000);
    if (err < 0) {
        *error = QStringLiteral("Ecoute impossible sur la sortie audio par défaut : %1")
                     .arg(QString::fromLocal8Bit(snd_strerror(err)));
        if (m_pcm)
            snd_pcm_close(m_pcm);
        m_pcm = nullptr;
        return false;
    }
    // Start from what is captured now, not from an old backlog.
    const int16_t *frames = nullptr;
    while (size_t n = m_ring.peek(&frames, SIZE_MAX))
        m_ring.consume(n);
    m_stop.store(false);
    m_thread = std::thread([this] { run(); });
    return true;
}

void MonitorOutput::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.store(true);
    m_thread.join();
    snd_pcm_drop(m_pcm);
    snd_pcm_close(m_pcm);
    m_pcm = nullptr;
}

void MonitorOutput::run()
{
    pthread_setname_np(pthread_self(), "kv-listen");
    while (!m_stop.load(std::memory_order_acquire)) {
        const int16_t *frames = nullptr;
        const size_t n = m_ring.peek(&frames, 1024);
        if (n == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const snd_pcm_sframes_t done = snd_pcm_writei(m_pcm, frames, n);
        if (done < 0) {
            snd_pcm_recover(m_pcm, int(done), 1);
            continue;
        }
        // Only the frames ALSA accepted leave the ring: if it took 600 of 1024, the other 424 are
        // offered again, and after an error the whole block is.
        m_ring.consume(size_t(done));
    }
}
