#include "recording/engine/RecordWriter.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace {
constexpr size_t ChunkFrames = 4096;
constexpr auto SyncEvery = std::chrono::milliseconds(1000);
// A new file's first audio reaches the disk this soon after it comes, not a whole sync period
// later: a file killed in its first second holds audio, not its header alone (an encoder that
// compresses gives no frame before it has had a few blocks).
constexpr auto FirstSyncAfter = std::chrono::milliseconds(300);
constexpr size_t MaxPendingErrors = 64;
constexpr auto JoinWindow = std::chrono::milliseconds(5500);
} // namespace

RecordWriter::RecordWriter(SpscRing &ring, GapQueue &gaps)
    : m_ring(ring), m_gaps(gaps), m_hold(HoldFrames * 2), m_silence(ChunkFrames * 2, 0)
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
    finishFile();
}

void RecordWriter::post(Command command)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    m_ring.wakeConsumer();
}

void RecordWriter::startFile(std::unique_ptr<Encoder> encoder, std::unique_ptr<SampleConverter> converter,
                             uint64_t position, bool mayContinue, const QString &fileName)
{
    post({Command::Start, position, std::move(encoder), std::move(converter), mayContinue, fileName});
}

bool RecordWriter::stopFile(uint64_t position, QString *error, bool report)
{
    std::unique_lock lock(m_mutex);
    const uint64_t target = m_stopsDone + 1 + uint64_t(std::count_if(m_commands.begin(), m_commands.end(),
                                                   [](const Command &c) { return c.kind == Command::Stop; }));
    m_commands.push_back({Command::Stop, position, nullptr, nullptr, false, {}});
    m_ring.wakeConsumer();
    m_done.wait(lock, [&] { return m_stopsDone >= target; });
    *error = m_stopError;
    // The writer has no file now, so nothing of the stopped file can be queued after this.
    if (!m_stopError.isEmpty() && report)
        queueError(m_stopError);
    return m_stopError.isEmpty();
}

void RecordWriter::pause(uint64_t position)
{
    post({Command::Pause, position, nullptr, nullptr, false, {}});
}

void RecordWriter::resume(uint64_t position)
{
    post({Command::Resume, position, nullptr, nullptr, false, {}});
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
    m_lastSync = std::chrono::steady_clock::now();
    for (;;) {
        if (!step()) {
            {
                std::lock_guard lock(m_mutex);
                if (m_quit)
                    return;
            }
            m_ring.waitForData(msUntilDue());
        }
        syncIfDue();
    }
}

// Milliseconds until the next sync of the open file or the end of the join window of a stop;
// -1 when nothing is due.
int RecordWriter::msUntilDue() const
{
    using namespace std::chrono;
    std::optional<steady_clock::time_point> due;
    if (m_encoder)
        due = m_lastSync + SyncEvery;
    if (m_mode == Mode::Hold)
        due = std::min(due.value_or(steady_clock::time_point::max()), m_stoppedAt + JoinWindow);
    if (!due)
        return -1;
    const auto ms = duration_cast<milliseconds>(*due - steady_clock::now()).count();
    return int(std::clamp<long long>(ms + 1, 0, 60000));
}

// Moves one chunk, writes one chunk of a gap's silence or applies one due command; false when
// there was nothing to do. A gap comes before a command due at the same position.
bool RecordWriter::step()
{
    if (m_gapLeft > 0) {
        fillGap();
        return true;
    }
    if (takeDueGap())
        return true;
    StreamGap gap;
    uint64_t limit = m_gaps.peek(&gap) ? gap.position : UINT64_MAX;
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
    size_t count = m_ring.peek(&frames, ChunkFrames);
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
    if (m_mode == Mode::Record)
        m_gapLeft = std::min(gap.frames, MaxGapFrames);
    return true;
}

// Only the file being recorded keeps its clock: a gap while paused, held or idle is no file's.
void RecordWriter::fillGap()
{
    if (m_mode != Mode::Record) {
        m_gapLeft = 0;
        return;
    }
    const size_t n = size_t(std::min<uint64_t>(m_gapLeft, ChunkFrames));
    encode(m_silence.data(), n);
    m_gapLeft -= n;
}

void RecordWriter::apply(Command &command)
{
    switch (command.kind) {
    case Command::Start:
        finishFile();
        m_encoder = std::move(command.encoder);
        m_converter = std::move(command.converter);
        m_fileName = command.fileName;
        m_failing = false;
        m_failedSinceSync = false;
        m_closeError.clear();
        m_awaitingFirstAudio = true;
        if (m_mode == Mode::Hold && command.mayContinue)
            encode(m_hold.data(), m_holdFrames);
        m_holdFrames = 0;
        m_mode = Mode::Record;
        break;
    case Command::Stop: {
        finishFile();
        m_mode = Mode::Hold;
        m_holdFrames = 0;
        m_stoppedAt = std::chrono::steady_clock::now();
        std::lock_guard lock(m_mutex);
        m_stopError = m_closeError.isEmpty()
                          ? QString()
                          : QStringLiteral("Fichier \"%1\" mal terminé : %2").arg(m_fileName, m_closeError);
        m_closeError.clear();
        m_stopsDone += 1;
        m_done.notify_all();
        break;
    }
    case Command::Pause:
        if (m_mode == Mode::Record)
            m_mode = Mode::Paused;
        break;
    case Command::Resume:
        if (m_mode == Mode::Paused)
            m_mode = Mode::Record;
        break;
    }
}

void RecordWriter::consume(const int16_t *frames, size_t count)
{
    if (m_mode == Mode::Record)
        encode(frames, count);
    else if (m_mode == Mode::Hold)
        hold(frames, count);
}

// Whether the held samples may grow: past the join window the chance of a join is gone and they
// are dropped; a full hold buffer leaves the next samples in the ring until the next file starts.
bool RecordWriter::holdRoom()
{
    if (std::chrono::steady_clock::now() - m_stoppedAt > JoinWindow) {
        m_mode = Mode::Discard;
        m_holdFrames = 0;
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

void RecordWriter::encode(const int16_t *frames, size_t count)
{
    if (!m_encoder)
        return;
    if (m_awaitingFirstAudio && count > 0) {
        m_awaitingFirstAudio = false;
        m_lastSync = std::chrono::steady_clock::now() - SyncEvery + FirstSyncAfter;
    }
    while (count > 0) {
        const size_t n = std::min(count, SampleConverter::MaxBlock);
        size_t outCount = 0;
        const int16_t *out = m_converter->convert(frames, n, &outCount);
        if (outCount > 0 && !m_encoder->write(out, outCount))
            reportWriteError(m_encoder->lastError());
        frames += n * 2;
        count -= n;
    }
}

// Writes what the converter still holds and closes the file. The first failure is the stop's
// (m_closeError): one report for a badly finished file, not one per step.
void RecordWriter::finishFile()
{
    if (!m_encoder)
        return;
    for (;;) {
        size_t outCount = 0;
        const int16_t *out = m_converter->flush(&outCount);
        if (outCount == 0)
            break;
        if (!m_encoder->write(out, outCount)) {
            m_closeError = m_encoder->lastError();
            break;
        }
    }
    if (!m_encoder->close() && m_closeError.isEmpty())
        m_closeError = m_encoder->lastError();
    m_encoder.reset();
    m_converter.reset();
}

void RecordWriter::syncIfDue()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastSync < SyncEvery)
        return;
    m_lastSync = now;
    if (!m_encoder)
        return;
    if (!m_encoder->sync())
        reportWriteError(m_encoder->lastError());
    // A spell ends with a whole sync period of good writes and a good sync: an encoder that
    // buffers accepts writes while the disk is full and only fails when its buffer goes out.
    if (!m_failedSinceSync)
        m_failing = false;
    m_failedSinceSync = false;
}

// One report per failing spell: a disk that stays full does not flood the journal.
void RecordWriter::reportWriteError(const QString &reason)
{
    m_failedSinceSync = true;
    if (m_failing)
        return;
    m_failing = true;
    std::lock_guard lock(m_mutex);
    queueError(QStringLiteral("Erreur d'écriture du fichier \"%1\" : %2").arg(m_fileName, reason));
}

// With m_mutex held. Nobody may read them for a while: keep the first ones, never grow without bound.
void RecordWriter::queueError(const QString &text)
{
    if (m_writeErrors.size() < MaxPendingErrors)
        m_writeErrors.push_back(text);
}
