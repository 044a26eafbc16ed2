#pragma once
// The capture input on a source of the desktop's sound server (PulseAudio, or PipeWire through its
// pulse server), on libpulse's threaded main loop: the server pushes blocks of the size the capture
// thread asks (100 ms or a second, changed on the running stream) into a four-second buffer that
// the capture thread reads. The stream is tied to its source: a source that
// is removed, or a server that goes away, ends it, and wait and read then answer -ENODEV, so the
// capture thread handles the loss and the reopening as it does an ALSA device's. A buffer the
// capture thread let fill up answers -EPIPE once, as an ALSA overrun does. Opened on the UI thread
// to check a source, then used by the capture thread alone.

#include "recording/engine/CapturePcm.h"

#include <condition_variable>
#include <mutex>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

class PulseCapturePcm : public CapturePcm {
public:
    // The device names this input opens: the prefix, then the source's name on the server.
    static constexpr const char *NamePrefix = "pulse-source:";
    static bool handles(const QByteArray &name) { return name.startsWith(NamePrefix); }

    ~PulseCapturePcm() override;

    int open(const QByteArray &name, QString *error) override;
    void close() override;
    bool isOpen() const override { return m_loop != nullptr; }
    int wait(int timeoutMs) override;
    long read(int16_t *frames, size_t count) override;
    long available() override;
    int recover(int err) override;
    int start() override;
    bool setBlockFrames(size_t frames) override;
    void interrupt() override;
    // The server may push a block up to a second and a half late, then all of it.
    size_t lateFrames() const override { return 44100 * 3 / 2; }

private:
    static void contextStateChanged(pa_context *context, void *self);
    static void streamStateChanged(pa_stream *stream, void *self);
    static void streamReadable(pa_stream *stream, size_t bytes, void *self);
    static void streamMoved(pa_stream *stream, void *self);
    bool connectContext(QString *error);
    bool connectStream(const QByteArray &source, QString *error);
    bool connectStreamWith(const QByteArray &source, bool pinned, QString *error);
    void releaseStream();
    void takeFromServer();
    void endStream();
    long errorNow() const;

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    QByteArray m_source;   // the source's name on the server

    // Shared between the server's thread and the capture thread.
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<char> m_buffer;   // a ring of whole frames
    size_t m_readAt = 0;
    size_t m_filled = 0;
    bool m_ended = false;         // the stream failed or the server went away
    bool m_overrun = false;       // frames were dropped since the last read
    bool m_interrupted = false;   // the next wait returns at once
    uint32_t m_blockBytes = 44100 / 10 * 4;   // what the reader waits for
};
