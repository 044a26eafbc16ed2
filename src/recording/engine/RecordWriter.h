#pragma once
// The writer thread: drains the capture ring into the file being recorded, through the rate and
// channel conversion of its parameter set, and syncs it about once a second. Commands from the UI
// thread (start, stop, pause, resume) name the stream position where they take effect, so a file
// ends exactly at the sample captured when StopRecord was called. After a stop the following
// samples are held and begin the next file when it starts within 5 s: hour files join without a gap.
// Where the capture stream missed frames (a gap queued by the capture thread), the file being
// recorded gets as much silence, so its position stays its wall-clock time.
// A stop at an hour split may overlap: the stopped file goes on for the overlap (its tail, fed
// along with the next file) and the next file begins with the overlap's worth of the samples the
// stopped file got last, so both files hold the samples around the split.

#include "recording/engine/Encoder.h"
#include "recording/engine/RecordFile.h"
#include "recording/engine/SampleConverter.h"
#include "recording/engine/SpscRing.h"
#include "recording/engine/StreamGap.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RecordWriter {
public:
    // A start that follows a stop within this window continues at the sample after the stopped
    // file's last one (the engine decides; the writer keeps the samples that follow the stop).
    static constexpr std::chrono::milliseconds JoinWindow{5000};
    static constexpr size_t HoldFrames = JoinWindow.count() * 44100 / 1000;
    // Longest silence put in a file for one gap (an hour slot).
    static constexpr uint64_t MaxGapFrames = 3600 * 44100;
    // Longest overlap of an hour split.
    static constexpr int MaxOverlapSeconds = 60;

    RecordWriter(SpscRing &ring, GapQueue &gaps);
    ~RecordWriter();

    // UI thread. `position` is the ring's write position when the operation was called.
    // `overlapFrames`: how far the file overlaps the next one if it ends at an hour split.
    void startFile(std::unique_ptr<Encoder> encoder, std::unique_ptr<SampleConverter> converter,
                   uint64_t position, bool mayContinue, const QString &fileName, size_t overlapFrames = 0);
    // Returns once the file is closed, or with `split`, once the file is a tail that ends
    // overlapFrames after `position` (a paused file is closed). A tail still open from an earlier
    // stop is closed first. False with `error` set (file name and reason) when finishing the file
    // failed. The failure is also queued for takeWriteErrors, after the file's write errors, unless
    // `report` is false (a file that is about to be removed).
    bool stopFile(uint64_t position, QString *error, bool report = true, bool split = false);
    void pause(uint64_t position);
    void resume(uint64_t position);
    // Whether the file of the last split is still being written, and ending it at `position`
    // (returns once it is closed; a failure to finish it is queued for takeWriteErrors).
    bool tailOpen() const { return m_tailOpen.load(std::memory_order_acquire); }
    void closeTail(uint64_t position);
    // Frames of the stopped file that the file of a joining start begins with (the last stop's).
    size_t leadInFrames();

    // Write errors since the previous call, for the UI thread, in order: failed writes and syncs
    // (one per failing spell) and failed finishes (one per stopped file).
    std::vector<QString> takeWriteErrors();
    // The loudness of a file the writer has closed, once; the short-term loudness of the file
    // being written (any thread).
    FileLoudness takeLoudness(const QString &fileName);
    double shortTermLoudness() const { return m_shortTerm.load(std::memory_order_relaxed); }

private:
    enum class Mode { Discard, Record, Paused, Hold };
    struct Command {
        enum Kind { Start, Stop, Pause, Resume, CloseTail } kind;
        uint64_t position;
        std::unique_ptr<Encoder> encoder;
        std::unique_ptr<SampleConverter> converter;
        bool mayContinue = false;   // Start: may join the stopped file; Stop: an overlapping split
        QString fileName;
        size_t overlapFrames = 0;
    };

    void post(Command command);
    // Posts a command and waits until the writer has applied it.
    void postAndWait(Command command, std::unique_lock<std::mutex> &lock);
    void run();
    bool step();
    int msUntilDue() const;
    bool takeDueGap();
    void fillGap();
    void apply(Command &command);
    void startRecording(Command &command);
    void stopRecording(uint64_t position, bool split);
    void consume(const int16_t *frames, size_t count);
    bool holdRoom();
    void hold(const int16_t *frames, size_t count);
    void writeFile(const int16_t *frames, size_t count);
    void writeTail(const int16_t *frames, size_t count);
    bool tailEndReached() const;
    void finishTail();
    QString finishFile(RecordFile &file);
    // Syncs the open files when samples were written since the last sync at least `after` ago.
    void syncIfDue(std::chrono::steady_clock::duration after);
    void queueErrorLocked(const QString &text);
    void queueError(const QString &text);

    SpscRing &m_ring;
    GapQueue &m_gaps;
    const RecordFile::ErrorSink m_report;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<Command> m_commands;
    bool m_quit = false;
    uint64_t m_waitsPosted = 0;      // commands a caller waits for
    uint64_t m_waitsDone = 0;
    QString m_stopError;
    size_t m_leadInFrames = 0;
    std::vector<QString> m_writeErrors;
    std::deque<std::pair<QString, FileLoudness>> m_loudness;   // the last files closed, oldest first
    std::atomic<bool> m_tailOpen{false};
    std::atomic<double> m_shortTerm{-HUGE_VAL};

    // Writer thread only.
    Mode m_mode = Mode::Discard;
    RecordFile m_file;
    bool m_awaitingFirstAudio = false;   // the file has had no audio yet: its first sync comes early
    RecordFile m_tail;               // the file of the last split, until the end of its overlap
    uint64_t m_tailEnd = 0;
    std::vector<int16_t> m_leadIn;   // what the file of a joining start begins with
    std::vector<int16_t> m_hold;
    std::vector<int16_t> m_silence;
    uint64_t m_gapLeft = 0;          // silence still to write for the gap being filled
    size_t m_holdFrames = 0;
    std::chrono::steady_clock::time_point m_lastSync;
    bool m_unsynced = false;         // samples were written since the last sync
    std::chrono::steady_clock::time_point m_stoppedAt;
};
