#pragma once
// One file the writer feeds: its encoder behind the rate and channel conversion of its parameter
// set, the loudness of what it encodes, the frames it was last given (kept for the next file of an
// overlapping split) and its write errors, reported once per failing spell. A default-made one is
// no file. Writer thread.

#include "recording/engine/Encoder.h"
#include "recording/engine/FrameHistory.h"
#include "recording/engine/LoudnessMeter.h"
#include "recording/engine/SampleConverter.h"

#include <QString>

#include <functional>
#include <memory>

class RecordFile {
public:
    // Receives the French text of a write error, ready for the journal.
    using ErrorSink = std::function<void(const QString &text)>;

    RecordFile() = default;
    RecordFile(std::unique_ptr<Encoder> encoder, std::unique_ptr<SampleConverter> converter, const QString &fileName,
               size_t historyFrames);

    bool isOpen() const { return bool(m_encoder); }
    const QString &fileName() const { return m_fileName; }
    size_t historyCapacity() const { return m_historyCapacity; }

    // Encodes 44100 Hz stereo frames.
    void write(const int16_t *frames, size_t count, const ErrorSink &report);
    void sync(const ErrorSink &report);
    // Writes what the converter still holds and closes the file, its loudness written into it where
    // the format keeps it; why it could not be finished (the first failure), or empty.
    QString finish();
    // The whole file's loudness, once finished.
    const FileLoudness &loudness() const { return m_figures; }
    // The short-term loudness of the last three seconds written (LUFS).
    double shortTermLoudness() const { return m_meter ? m_meter->shortTerm() : -HUGE_VAL; }
    // The last frames written, oldest first; the file keeps no more from then on.
    std::vector<int16_t> takeHistory();

private:
    void reportWriteError(const QString &reason, const ErrorSink &report);

    std::unique_ptr<Encoder> m_encoder;
    std::unique_ptr<SampleConverter> m_converter;
    std::unique_ptr<LoudnessMeter> m_meter;
    FileLoudness m_figures;
    QString m_fileName;
    size_t m_historyCapacity = 0;
    FrameHistory m_history;
    bool m_failing = false;          // a write error of the current spell was reported
    bool m_failedSinceSync = false;
    QString m_closeError;
};
