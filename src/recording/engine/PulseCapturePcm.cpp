#include "recording/engine/PulseCapturePcm.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
constexpr uint32_t Rate = 44100;
constexpr size_t FrameBytes = 4;                       // 2 channels of 16 bits
constexpr size_t BufferBytes = 4 * Rate * FrameBytes;  // four seconds: a late reader of long blocks

pa_buffer_attr captureAttributes(uint32_t blockBytes)
{
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.fragsize = blockBytes;
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    return attr;
}

void setError(QString *error, const QString &what, int err)
{
    if (error)
        *error = QStringLiteral("%1 : %2").arg(what, QString::fromUtf8(pa_strerror(err)));
}
} // namespace

PulseCapturePcm::~PulseCapturePcm()
{
    close();
}

int PulseCapturePcm::open(const QByteArray &name, QString *error)
{
    close();
    if (!handles(name)) {
        setError(error, QStringLiteral("source inconnue"), PA_ERR_NOENTITY);
        return -ENODEV;
    }
    {
        std::lock_guard lock(m_mutex);
        m_buffer.assign(BufferBytes, 0);
        m_readAt = m_filled = 0;
        m_ended = m_overrun = m_interrupted = false;
    }
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        setError(error, QStringLiteral("serveur de son inaccessible"), PA_ERR_INTERNAL);
        close();
        return -ENODEV;
    }
    pa_threaded_mainloop_lock(m_loop);
    const bool ok = connectContext(error) && connectStream(name.mid(int(std::strlen(NamePrefix))), error);
    pa_threaded_mainloop_unlock(m_loop);
    if (!ok) {
        close();
        return -ENODEV;
    }
    return 0;
}

// With the main loop locked: waits until the server answers.
bool PulseCapturePcm::connectContext(QString *error)
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Korvanel");
    if (!m_context) {
        setError(error, QStringLiteral("serveur de son inaccessible"), PA_ERR_INTERNAL);
        return false;
    }
    pa_context_set_state_callback(m_context, &PulseCapturePcm::contextStateChanged, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        setError(error, QStringLiteral("serveur de son inaccessible"), pa_context_errno(m_context));
        return false;
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            setError(error, QStringLiteral("serveur de son inaccessible"), pa_context_errno(m_context));
            return false;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
}

// With the main loop locked. The stream stays on its source: when the source goes, the stream
// ends instead of moving to another one (which would record another input under this one's name).
// A server that will not pin a stream to its source (PipeWire's answers "no such entity") gets one
// it may move, and a move ends it as well.
bool PulseCapturePcm::connectStream(const QByteArray &source, QString *error)
{
    if (connectStreamWith(source, true, error))
        return true;
    if (!m_stream || pa_context_errno(m_context) != PA_ERR_NOENTITY)
        return false;
    releaseStream();
    {
        std::lock_guard lock(m_mutex);
        m_ended = false;   // the refused stream's end
    }
    return connectStreamWith(source, false, error);
}

bool PulseCapturePcm::connectStreamWith(const QByteArray &source, bool pinned, QString *error)
{
    m_source = source;
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, Rate, 2};
    m_stream = pa_stream_new(m_context, "Enregistrement", &sampleFormat, nullptr);
    if (!m_stream) {
        setError(error, QStringLiteral("flux de capture refusé"), pa_context_errno(m_context));
        return false;
    }
    pa_stream_set_state_callback(m_stream, &PulseCapturePcm::streamStateChanged, this);
    pa_stream_set_read_callback(m_stream, &PulseCapturePcm::streamReadable, this);
    pa_stream_set_moved_callback(m_stream, &PulseCapturePcm::streamMoved, this);
    const pa_buffer_attr attr = captureAttributes(m_blockBytes);
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (pinned ? PA_STREAM_DONT_MOVE : 0));
    if (pa_stream_connect_record(m_stream, source.constData(), &attr, flags) < 0) {
        setError(error, QStringLiteral("source \"%1\" refusée").arg(QString::fromUtf8(source)), pa_context_errno(m_context));
        return false;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state)) {
            setError(error, QStringLiteral("source \"%1\" refusée").arg(QString::fromUtf8(source)),
                     pa_context_errno(m_context));
            return false;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
}

void PulseCapturePcm::contextStateChanged(pa_context *context, void *self)
{
    auto *pcm = static_cast<PulseCapturePcm *>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        pcm->endStream();
    pa_threaded_mainloop_signal(pcm->m_loop, 0);
}

void PulseCapturePcm::streamStateChanged(pa_stream *stream, void *self)
{
    auto *pcm = static_cast<PulseCapturePcm *>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pcm->endStream();
    pa_threaded_mainloop_signal(pcm->m_loop, 0);
}

// A server may report the stream's linking to its own source as a move: only another source ends it.
void PulseCapturePcm::streamMoved(pa_stream *stream, void *self)
{
    auto *pcm = static_cast<PulseCapturePcm *>(self);
    const char *now = pa_stream_get_device_name(stream);
    if (!now || pcm->m_source != now)
        pcm->endStream();
}

void PulseCapturePcm::streamReadable(pa_stream *, size_t, void *self)
{
    static_cast<PulseCapturePcm *>(self)->takeFromServer();
}

void PulseCapturePcm::endStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_ready.notify_all();
}

// The server's thread: every fragment it holds goes into the buffer. A hole in the server's
// stream (no data pointer) is skipped: the capture thread counts the time it misses. The reader is
// woken once a block is whole (another reader of the source may make the server push smaller
// pieces).
void PulseCapturePcm::takeFromServer()
{
    const void *data = nullptr;
    size_t bytes = 0;
    bool blockWhole = false;
    while (pa_stream_readable_size(m_stream) > 0 && pa_stream_peek(m_stream, &data, &bytes) == 0 && bytes > 0) {
        if (data) {
            std::lock_guard lock(m_mutex);
            const char *from = static_cast<const char *>(data);
            size_t left = bytes - bytes % FrameBytes;
            if (left > BufferBytes - m_filled) {
                left = BufferBytes - m_filled;
                m_overrun = true;
            }
            for (size_t done = 0; done < left;) {
                const size_t at = (m_readAt + m_filled) % BufferBytes;
                const size_t chunk = std::min(left - done, BufferBytes - at);
                std::memcpy(m_buffer.data() + at, from + done, chunk);
                done += chunk;
                m_filled += chunk;
            }
            blockWhole = m_filled >= m_blockBytes || m_overrun;
        }
        pa_stream_drop(m_stream);
    }
    if (blockWhole)
        m_ready.notify_all();
}

void PulseCapturePcm::close()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    releaseStream();
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

// With the main loop locked.
void PulseCapturePcm::releaseStream()
{
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

long PulseCapturePcm::errorNow() const
{
    if (m_overrun)
        return -EPIPE;
    return m_ended && m_filled == 0 ? -ENODEV : 0;
}

int PulseCapturePcm::wait(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // A block may come in several pieces: the reader wakes once it is whole.
    m_ready.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                     [this] { return m_filled >= m_blockBytes || m_ended || m_overrun || m_interrupted; });
    m_interrupted = false;
    if (const long err = errorNow())
        return int(err);
    return m_filled > 0 ? 1 : 0;
}

long PulseCapturePcm::read(int16_t *frames, size_t count)
{
    std::lock_guard lock(m_mutex);
    if (const long err = errorNow())
        return err;
    const size_t bytes = std::min(count * FrameBytes, m_filled);
    char *to = reinterpret_cast<char *>(frames);
    for (size_t done = 0; done < bytes;) {
        const size_t chunk = std::min(bytes - done, BufferBytes - m_readAt);
        std::memcpy(to + done, m_buffer.data() + m_readAt, chunk);
        m_readAt = (m_readAt + chunk) % BufferBytes;
        m_filled -= chunk;
        done += chunk;
    }
    return long(bytes / FrameBytes);
}

long PulseCapturePcm::available()
{
    std::lock_guard lock(m_mutex);
    if (const long err = errorNow())
        return err;
    return long(m_filled / FrameBytes);
}

// An overrun is over once told: what the buffer holds is read on. A stream that ended stays so
// until the input is opened again.
int PulseCapturePcm::recover(int err)
{
    std::lock_guard lock(m_mutex);
    if (err == -EPIPE && m_overrun) {
        m_overrun = false;
        return 0;
    }
    return m_ended ? -ENODEV : 0;
}

int PulseCapturePcm::start()
{
    std::lock_guard lock(m_mutex);
    return m_ended ? -ENODEV : 0;
}

// The server applies new buffer attributes to the running stream: what it holds is pushed as before,
// so the change loses and repeats nothing.
bool PulseCapturePcm::setBlockFrames(size_t frames)
{
    {
        std::lock_guard lock(m_mutex);
        m_blockBytes = uint32_t(frames * FrameBytes);
    }
    if (!m_loop)
        return true;
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        const pa_buffer_attr attr = captureAttributes(uint32_t(frames * FrameBytes));
        if (pa_operation *op = pa_stream_set_buffer_attr(m_stream, &attr, nullptr, nullptr))
            pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(m_loop);
    return true;
}

void PulseCapturePcm::interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_ready.notify_all();
}
