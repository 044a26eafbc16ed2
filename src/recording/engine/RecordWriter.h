#pragma once
// The writer thread: drains the capture ring into the file being recorded, through the rate and
// channel conversion of its parameter set, and syncs it about once a second. Commands from the UI
// thread (start, stop, pause, resume) name the stream position where they take effect, so a file
// ends exactly at the sample captured when StopRecord was called. After a stop the following
// samples are held and begin the next file when it starts within 5 s: hour files join without a gap.
// Where the capture stream missed frames (a gap queued by the capture thread), the file being
// recorded gets as much silence, so its position stays its wall-clock time.

#include "recording/engine/Encoder.h"
#include "recording/engine/SampleConverter.h"
#include "recording/engine/SpscRing.h"
#include "recording/engine/StreamGap.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RecordWriter {
public:
    static constexpr size_t HoldFrames = 5 * 44100;
    // Longest silence put in a file for one gap (an hour slot).
    static constexpr uint64_t MaxGapFrames = 3600 * 44100;

    RecordWriter(SpscRing &ring, GapQueue &gaps);
    ~RecordWriter();

    // UI thread. `position` is the ring's write position when the operation was called.
    void startFile(std::unique_ptr<Encoder> encoder, std::unique_ptr<SampleConverter> converter,
                   uint64_t position, bool mayContinue, const QString &fileName);
    // Returns once the file is closed; false with `error` set (file name and reason) when finishing
    // it failed. The failure is also queued for takeWriteErrors, after the file's write errors,
    // unless `report` is false (a file that is about to be removed).
    bool stopFile(uint64_t position, QString *error, bool report = true);
    void pause(uint64_t position);
    void resume(uint64_t position);

    // Write errors since the previous call, for the UI thread, in order: failed writes and syncs
    // (one per failing spell) and failed finishes (one per stopped file).
    std::vector<QString> takeWriteErrors();

private:
    enum class Mode { Discard, Record, Paused, Hold };
    struct Command {
        enum Kind { Start, Stop, Pause, Resume } kind;
        uint64_t position;
        std::unique_ptr<Encoder> encoder;
        std::unique_ptr<SampleConverter> converter;
        bool mayContinue = false;
        QString fileName;
    };

    void post(Command command);
    void run();
    bool step();
    int msUntilDue() const;
    bool takeDueGap();
    void fillGap();
    void apply(Command &command);
    void consume(const int16_t *frames, size_t count);
    bool holdRoom();
    void hold(const int16_t *frames, size_t count);
    void encode(const int16_t *frames, size_t count);
    void finishFile();
    void syncIfDue();
    void reportWriteError(const QString &reason);
    void queueError(const QString &text);

    SpscRing &m_ring;
    GapQueue &m_gaps;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<Command> m_commands;
    bool m_quit = false;
    uint64_t m_stopsDone = 0;
    QString m_stopError;
    std::vector<QString> m_writeErrors;

    // Writer thread only.
    Mode m_mode = Mode::Discard;
    std::unique_ptr<Encoder> m_encoder;
    std::unique_ptr<SampleConverter> m_converter;
    QString m_fileName;
    bool m_failing = false;          // a write error of the current spell was reported
    bool m_failedSinceSync = false;
    bool m_awaitingFirstAudio = false;   // the file has had no audio yet: its first sync comes early
    QString m_closeError;
    std::vector<int16_t> m_hold;
    std::vector<int16_t> m_silence;
    uint64_t m_gapLeft = 0;          // silence still to write for the gap being filled
    size_t m_holdFrames = 0;
    std::chrono::steady_clock::time_point m_lastSync;
    std::chrono::steady_clock::time_point m_stoppedAt;
};
