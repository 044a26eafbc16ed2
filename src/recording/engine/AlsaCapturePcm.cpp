/*
 * Opens an ALSA capture stream, fixes its format and passes reads through, with ALSA's negative
 * error codes left for the caller to act on. open() configures, prepares and starts a local handle
 * and stores it in m_pcm only when all of that succeeds, so a failed open leaves the object
 * closed. wait(), read(), available(), recover() and start() hand m_pcm straight to ALSA and need
 * a successful open() first.
 */
#include "recording/engine/AlsaCapturePcm.h"

#include <alsa/asoundlib.h>

namespace {

constexpr unsigned Rate = 44100;
// A logger needs no short latency: one wake-up of the capture thread per 100 ms period, and a
// second of buffer for a thread that is late.
constexpr snd_pcm_uframes_t PeriodFrames = Rate / 10;
constexpr unsigned BufferUs = 1000000;

void setError(QString *error, const char *what, int err)
{
    if (error)
        *error = QStringLiteral("%1 : %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(snd_strerror(err)));
}

// Each step runs only while err is not negative, so the first refusal is the one reported.
int configure(snd_pcm_t *pcm, QString *error)
{
    snd_pcm_hw_params_t *hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    unsigned rate = Rate;
    snd_pcm_uframes_t period = PeriodFrames;
    unsigned bufferTime = BufferUs;
    if (err >= 0)
        err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0)
        err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE);
    if (err >= 0)
        err = snd_pcm_hw_params_set_channels(pcm, hw, 2);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate(pcm, hw, rate, 0);
    if (err < 0) {
        setError(error, "format de capture refusé", err);
        return err;
    }
    // Period and buffer are requests: ALSA takes the nearest the device supports, ideally 4410
    // frames and 1 s.
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferTime, nullptr);
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0)
        setError(error, "paramètres de capture refusés", err);
    return err;
}

} // namespace

AlsaCapturePcm::~AlsaCapturePcm()
{
    close();
}

int AlsaCapturePcm::open(const QByteArray &name, QString *error)
{
    close();
    snd_pcm_t *pcm = nullptr;
    int err = snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (err < 0) {
        setError(error, "ouverture impossible", err);
        return err;
    }
    if ((err = configure(pcm, error)) < 0) {
        snd_pcm_close(pcm);
        return err;
    }
    if ((err = snd_pcm_prepare(pcm)) < 0 || (err = snd_pcm_start(pcm)) < 0) {
        setError(error, "démarrage de la capture impossible", err);
        snd_pcm_close(pcm);
        return err;
    }
    m_pcm = pcm;
    return 0;
}

void AlsaCapturePcm::close()
{
    if (m_pcm)
        snd_pcm_close(m_pcm);
    m_pcm = nullptr;
}

int AlsaCapturePcm::wait(int timeoutMs)
{
    return snd_pcm_wait(m_pcm, timeoutMs);
}

long AlsaCapturePcm::read(int16_t *frames, size_t count)
{
    return long(snd_pcm_readi(m_pcm, frames, count));
}

long AlsaCapturePcm::available()
{
    return long(snd_pcm_avail_update(m_pcm));
}

// An overrun (-EPIPE) leaves the stream prepared but not running, so start() must follow. The last
// argument keeps ALSA from printing the error.
int AlsaCapturePcm::recover(int err)
{
    return snd_pcm_recover(m_pcm, err, 1);
}

int AlsaCapturePcm::start()
{
    const int err = snd_pcm_start(m_pcm);
    // Starting a stream that already runs returns an error, so the state decides whether that
    // counts as success.
    return err >= 0 || snd_pcm_state(m_pcm) == SND_PCM_STATE_RUNNING ? 0 : err;
}
