#pragma once
// One output file being encoded: it is opened with its metadata, then the writer thread feeds it
// interleaved 16-bit frames at the file's own rate and channel count, syncs it about once a second
// and closes it. The metadata is in the file from its start, so a killed writer leaves it there.
// One subclass per library (libsndfile, LAME, FFmpeg). Used by one thread at a time.

#include "recording/AudioCtl.h"
#include "recording/engine/FileTags.h"
#include "recording/engine/FormatCatalog.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class Encoder {
public:
    virtual ~Encoder() = default;

    // Creates the file with what the format keeps of `tags`; false with lastError() set when it
    // cannot be created or encoded. Metadata the library refuses never stops the recording.
    virtual bool open(const QString &path, const FileTags &tags) = 0;
    virtual bool write(const int16_t *frames, size_t count) = 0;
    // Makes everything written so far readable by another process (headers, flushed buffers).
    virtual bool sync() = 0;
    // Finishes the file; it is complete and closed on return, whatever the result.
    virtual bool close() = 0;
    // Writes the loudness of the closed file into it, where the format keeps it; a file it cannot
    // be written into stays as it was.
    virtual void writeLoudness(const FileLoudness &loudness) { (void)loudness; }

    QString lastError() const { return m_error; }

    // The encoder for a format and parameter set (none for an unknown format).
    static std::unique_ptr<Encoder> create(int format, const ParamSet &set);

protected:
    bool fail(const QString &error)
    {
        m_error = error;
        return false;
    }

private:
    QString m_error;
};
