#include "recording/engine/RecordWriter.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <pthread.h>

namespace {
constexpr size_t ChunkFrames = 4096;
// What the ring holds goes to the files up to a second at a time: a block of a second is one write
// (and one header update) instead of eleven. The held samples of a stop still go in chunks.
constexpr size_t WriteFrames = 44100;
// Every sample written is synced within SyncEvery; a sync that falls due within SyncEarly of a
// write is made right after it, so a writer fed a block a second wakes once a second, not once for
// the block and once more for the sync. With nothing written since the last sync there is no sync.
constexpr auto SyncEvery = std::chrono::milliseconds(1000);
constexpr auto SyncEarly = std::chrono::milliseconds(200);
// A new file's first audio reaches the disk this soon after it comes, not a whole sync period
// later: a file killed in its first second holds audio, not its header alone (an encoder that
// compresses gives no frame before it has had a few blocks).
constexpr auto FirstSyncAfter = std::chrono::milliseconds(300);
constexpr size_t MaxPendingErrors = 64;
// The engine's join decision is taken on the UI thread, at most JoinWindow after its stop; the
// start command then still has to reach this thread, so the held samples stay a little longer.
constexpr auto HoldWindow = RecordWriter::JoinWindow + std::chrono::milliseconds(500);
} // namespace

RecordWriter::RecordWriter(SpscRing &ring, GapQueue &gaps)
    : m_ring(ring), m_gaps(gaps), m_report([this](const QString &text) { queueError(text); }),
      m_hold(HoldFrames * 2), m_silence(ChunkFrames * 2, 0)
{
    m_thread = std::thread([this] { run(); });
}

RecordWriter::~RecordWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_ring.wakeConsumer();
    m_thread.join();
    finishTail();
    finishFile(m_file);
}

void RecordWriter::post(Command command)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    m_ring.wakeConsumer();
}

void RecordWriter::postAndWait(Command command, std::unique_lock<std::mutex> &lock)
{
    const uint64_t ticket = ++m_waitsPosted;
    m_commands.push_back(std::move(command));
    m_ring.wakeConsumer();
    m_done.wait(lock, [&] { return m_waitsDone >= ticket; });
}

void RecordWriter::startFile(std::unique_ptr<Encoder> encoder, std::unique_ptr<SampleConverter> converter,
                             uint64_t position, bool mayContinue, const QString &fileName, size_t overlapFrames)
{
    post({Command::Start, position, std::move(encoder), std::move(converter), mayContinue, fileName, overlapFrames});
}

bool RecordWriter::stopFile(uint64_t position, QString *error, bool report, bool split)
{
    std::unique_lock lock(m_mutex);
    postAndWait({Command::Stop, position, nullptr, nullptr, split, {}}, lock);
    *error = m_stopError;
    // The writer has no file now, so nothing of the stopped file can be queued after this.
    if (!m_stopError.isEmpty() && report)
        queueErrorLocked(m_stopError);
    return m_stopError.isEmpty();
}

void RecordWriter::closeTail(uint64_t position)
{
    std::unique_lock lock(m_mutex);
    postAndWait({Command::CloseTail, position, nullptr, nullptr, false, {}}, lock);
}

size_t RecordWriter::leadInFrames()
{
    std::lock_guard lock(m_mutex);
    return m_leadInFrames;
}

void RecordWriter::pause(uint64_t position)
{
    post({Command::Pause, position, nullptr, nullptr, false, {}});
}

void RecordWriter::resume(uint64_t position)
{
    post({Command::Resume, position, nullptr, nullptr, false, {}});
}

FileLoudness RecordWriter::takeLoudness(const QString &fileName)
{
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_loudness.begin(), m_loudness.end(), [&](const auto &f) { return f.first == fileName; });
    if (it == m_loudness.end())
        return {};
    const FileLoudness figures = it->second;
    m_loudness.erase(it);
    return figures;
}

// A file's loudness waits to be taken; a few files' at most, if nobody asks.
QString RecordWriter::finishFile(RecordFile &file)
{
    const QString error = file.finish();
    if (file.loudness().valid) {
        std::lock_guard lock(m_mutex);
        m_loudness.emplace_back(file.fileName(), file.loudness());
        if (m_loudness.size() > 16)
            m_loudness.pop_front();
    }
    return error;
}

std::vector<QString> RecordWriter::takeWriteErrors()
{
    std::lock_guard lock(m_mutex);
    std::vector<QString> errors;
    errors.swap(m_writeErrors);
    return errors;
}

// Sleeps whenever there is nothing to do, until the ring has a block, a command comes or
// something is due: the sync of an open file, the end of the join window.
void RecordWriter::run()
{
    pthread_setname_np(pthread_self(), "kv-writer");
    m_lastSync = std::chrono::steady_clock::now();
    for (;;) {
        if (step()) {
            syncIfDue(SyncEvery);   // within a batch: once a whole period has passed
            continue;
        }
        syncIfDue(SyncEvery - SyncEarly);   // all written: a sync due soon is made now
        {
            std::lock_guard lock(m_mutex);
            if (m_quit)
                return;
        }
        m_ring.waitForData(msUntilDue());
    }
}

// Milliseconds until the next sync of an open file or the end of the join window of a stop;
// -1 when nothing is due.
int RecordWriter::msUntilDue() const
{
    using namespace std::chrono;
    std::optional<steady_clock::time_point> due;
    if (m_unsynced && (m_file.isOpen() || m_tail.isOpen()))
        due = m_lastSync + SyncEvery;
    if (m_mode == Mode::Hold)
        due = std::min(due.value_or(steady_clock::time_point::max()), m_stoppedAt + HoldWindow);
    if (!due)
        return -1;
    const auto ms = duration_cast<milliseconds>(*due - steady_clock::now()).count();
    return int(std::clamp<long long>(ms + 1, 0, 60000));
}

// Moves one chunk, writes one chunk of a gap's silence, ends a tail or applies one due command;
// false when there was nothing to do. A gap comes before a command or a tail's end due at the
// same position.
bool RecordWriter::step()
{
    if (m_gapLeft > 0) {
        fillGap();
        return true;
    }
    if (takeDueGap())
        return true;
    if (tailEndReached()) {
        finishTail();
        return true;
    }
    StreamGap gap;
    uint64_t limit = m_gaps.peek(&gap) ? gap.position : UINT64_MAX;
    if (m_tail.isOpen())
        limit = std::min(limit, m_tailEnd);
    {
        std::unique_lock lock(m_mutex);
        if (!m_commands.empty()) {
            const Command &front = m_commands.front();
            // A file that continues the previous one starts right after the held samples.
            const bool joins = front.kind == Command::Start && front.mayContinue && m_mode == Mode::Hold;
            if (joins || front.position <= m_ring.readPos()) {
                Command command = std::move(m_commands.front());
                m_commands.pop_front();
                lock.unlock();
                apply(command);
                return true;
            }
            limit = std::min(limit, front.position);
            if (m_mode == Mode::Hold && front.kind == Command::Start)
                m_mode = Mode::Discard;
        }
    }
    if (m_mode == Mode::Hold && !holdRoom())
        return false;
    const int16_t *frames = nullptr;
    size_t count = m_ring.peek(&frames, m_mode == Mode::Hold ? ChunkFrames : WriteFrames);
    count = size_t(std::min<uint64_t>(count, limit - m_ring.readPos()));
    if (count == 0)
        return false;
    consume(frames, count);
    m_ring.consume(count);
    return true;
}

bool RecordWriter::takeDueGap()
{
    StreamGap gap;
    if (!m_gaps.peek(&gap) || gap.position > m_ring.readPos())
        return false;
    m_gaps.pop();
    if (m_mode == Mode::Record || m_tail.isOpen())
        m_gapLeft = std::min(gap.frames, MaxGapFrames);
    return true;
}

// Only the files being recorded keep their clock: a gap while paused, held or idle is no file's.
void RecordWriter::fillGap()
{
    if (m_mode != Mode::Record && !m_tail.isOpen()) {
        m_gapLeft = 0;
        return;
    }
    const size_t n = size_t(std::min<uint64_t>(m_gapLeft, ChunkFrames));
    if (m_mode == Mode::Record)
        writeFile(m_silence.data(), n);
    writeTail(m_silence.data(), n);
    m_gapLeft -= n;
}

void RecordWriter::apply(Command &command)
{
    switch (command.kind) {
    case Command::Start:
        startRecording(command);
        break;
    case Command::Stop:
        stopRecording(command.position, command.mayContinue);
        break;
    case Command::Pause:
        if (m_mode == Mode::Record)
            m_mode = Mode::Paused;
        break;
    case Command::Resume:
        if (m_mode == Mode::Paused)
            m_mode = Mode::Record;
        break;
    case Command::CloseTail: {
        finishTail();
        std::lock_guard lock(m_mutex);
        m_waitsDone += 1;
        m_done.notify_all();
        break;
    }
    }
}

// A file that joins the stopped one begins with the stopped file's last samples (an overlapping
// split), then with the samples held since the stop.
void RecordWriter::startRecording(Command &command)
{
    finishFile(m_file);
    m_awaitingFirstAudio = true;
    m_file = RecordFile(std::move(command.encoder), std::move(command.converter), command.fileName,
                        command.overlapFrames);
    if (m_mode == Mode::Hold && command.mayContinue) {
        writeFile(m_leadIn.data(), m_leadIn.size() / 2);
        writeFile(m_hold.data(), m_holdFrames);
    }
    m_leadIn.clear();
    m_holdFrames = 0;
    m_mode = Mode::Record;
}

// An earlier tail ends here at the latest. The stopped file becomes the tail when the stop is an
// overlapping split of a file being recorded; otherwise it is closed now.
void RecordWriter::stopRecording(uint64_t position, bool split)
{
    finishTail();
    const QString stoppedName = m_file.fileName();
    QString closeError;
    std::vector<int16_t> leadIn;
    if (split && m_mode == Mode::Record && m_file.historyCapacity() > 0) {
        leadIn = m_file.takeHistory();
        m_tailEnd = position + m_file.historyCapacity();
        m_tail = std::move(m_file);
        m_tailOpen.store(true, std::memory_order_release);
    } else {
        closeError = finishFile(m_file);
    }
    m_file = RecordFile();
    m_shortTerm.store(-HUGE_VAL, std::memory_order_relaxed);
    m_leadIn = std::move(leadIn);
    m_mode = Mode::Hold;
    m_holdFrames = 0;
    m_stoppedAt = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    m_leadInFrames = m_leadIn.size() / 2;
    m_stopError = closeError.isEmpty() ? QString()
                                       : QStringLiteral("Fichier \"%1\" mal terminé : %2").arg(stoppedName, closeError);
    m_waitsDone += 1;
    m_done.notify_all();
}

void RecordWriter::consume(const int16_t *frames, size_t count)
{
    if (m_mode == Mode::Record)
        writeFile(frames, count);
    else if (m_mode == Mode::Hold)
        hold(frames, count);
    writeTail(frames, count);
}

// Whether the held samples may grow: past the join window the chance of a join is gone and they
// are dropped; a full hold buffer leaves the next samples in the ring until the next file starts.
bool RecordWriter::holdRoom()
{
    if (std::chrono::steady_clock::now() - m_stoppedAt > HoldWindow) {
        m_mode = Mode::Discard;
        m_holdFrames = 0;
        m_leadIn.clear();
        return true;
    }
    return m_holdFrames + ChunkFrames <= HoldFrames;
}

// Keeps the samples that follow a stop for the next file.
void RecordWriter::hold(const int16_t *frames, size_t count)
{
    std::copy_n(frames, count * 2, m_hold.begin() + std::ptrdiff_t(m_holdFrames * 2));
    m_holdFrames += count;
}

void RecordWriter::writeFile(const int16_t *frames, size_t count)
{
    if (m_awaitingFirstAudio && count > 0 && m_file.isOpen()) {
        m_awaitingFirstAudio = false;
        m_lastSync = std::chrono::steady_clock::now() - SyncEvery + FirstSyncAfter;
    }
    if (count > 0 && m_file.isOpen())
        m_unsynced = true;
    m_file.write(frames, count, m_report);
    m_shortTerm.store(m_file.shortTermLoudness(), std::memory_order_relaxed);
}

void RecordWriter::writeTail(const int16_t *frames, size_t count)
{
    if (count > 0 && m_tail.isOpen())
        m_unsynced = true;
    m_tail.write(frames, count, m_report);
}

bool RecordWriter::tailEndReached() const
{
    return m_tail.isOpen() && m_ring.readPos() >= m_tailEnd;
}

void RecordWriter::finishTail()
{
    if (!m_tail.isOpen())
        return;
    const QString closeError = finishFile(m_tail);
    if (!closeError.isEmpty())
        queueError(QStringLiteral("Fichier \"%1\" mal terminé : %2").arg(m_tail.fileName(), closeError));
    m_tail = RecordFile();
    m_tailOpen.store(false, std::memory_order_release);
}

void RecordWriter::syncIfDue(std::chrono::steady_clock::duration after)
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_unsynced || now - m_lastSync < after)
        return;
    m_lastSync = now;
    m_unsynced = false;
    m_file.sync(m_report);
    m_tail.sync(m_report);
}

void RecordWriter::queueError(const QString &text)
{
    std::lock_guard lock(m_mutex);
    queueErrorLocked(text);
}

// Nobody may read them for a while: keep the first ones, never grow without bound.
void RecordWriter::queueErrorLocked(const QString &text)
{
    if (m_writeErrors.size() < MaxPendingErrors)
        m_writeErrors.push_back(text);
}
