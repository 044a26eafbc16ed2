#pragma once
// The few calls the capture thread makes on its input: open (configured for the engine's format
// and started), wait, read, available, recover, start, close, and the size of its blocks. ALSA in the program (AlsaCapturePcm); tests
// replay failure patterns through a scripted one. Used by one thread at a time.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class CapturePcm {
public:
    virtual ~CapturePcm() = default;

    // Opens `name` for capture (2 channels, 44100 Hz, 16-bit interleaved) and starts the stream;
    // a negative errno on failure, with `error` (when given) saying why in French.
    virtual int open(const QByteArray &name, QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // > 0 when frames can be read, 0 after `timeoutMs` without any, or a negative errno.
    virtual int wait(int timeoutMs) = 0;
    // Frames read (0 when none), or a negative errno.
    virtual long read(int16_t *frames, size_t count) = 0;
    // Frames ready to be read now, or a negative errno.
    virtual long available() = 0;
    // After a failed wait or read: 0 when the stream may be started again, or a negative errno.
    virtual int recover(int err) = 0;
    // 0 when the stream runs afterwards (started now or already running), or a negative errno.
    virtual int start() = 0;
    // How many frames the input should gather before it wakes its reader, on the running stream
    // and without losing a frame. False from an input whose blocks are fixed (100 ms).
    virtual bool setBlockFrames(size_t) { return false; }
    // How late the input may hand frames it then delivers whole: a longer wait than this, without
    // them, is a hole in the stream.
    virtual size_t lateFrames() const { return 0; }
    // From any thread: a wait in progress returns now (with 0), so that its reader can stop.
    virtual void interrupt() {}
};

using CapturePcmFactory = std::function<std::unique_ptr<CapturePcm>()>;
