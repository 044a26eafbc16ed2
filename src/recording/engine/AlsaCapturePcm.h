#pragma once
// The capture input on an ALSA PCM, opened non-blocking with a 1 s buffer of 100 ms periods.
// Opened on the UI thread to check a device, then used by the capture thread alone.

#include "recording/engine/CapturePcm.h"

typedef struct _snd_pcm snd_pcm_t;

class AlsaCapturePcm : public CapturePcm {
public:
    ~AlsaCapturePcm() override;

    int open(const QByteArray &name, QString *error) override;
    void close() override;
    bool isOpen() const override { return m_pcm != nullptr; }
    int wait(int timeoutMs) override;
    long read(int16_t *frames, size_t count) override;
    long available() override;
    int recover(int err) override;
    int start() override;

private:
    snd_pcm_t *m_pcm = nullptr;
};
