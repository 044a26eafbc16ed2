/*
 * Computes frames from the steady clock instead of storing them: time since start() gives what was
 * captured, m_delivered what was read or lost. breakIt() and mend() change atomics shared with the
 * factory's PCMs, whose calls ask broken() whether to behave normally or answer from the pattern.
 * The epoch tells a PCM that a break came after its opening, even once mended.
 */
#include "ScriptedPcm.h"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {
constexpr uint64_t Rate = 44100;
constexpr uint64_t BufferFrames = Rate / 2;
constexpr size_t PeriodFrames = 1024;
} // namespace

ScriptedInput::ScriptedInput(const FailurePattern &pattern) : m_state(std::make_shared<State>())
{
    m_state->pattern = pattern;
}

CapturePcmFactory ScriptedInput::factory()
{
    auto state = m_state;
    return [state] { return std::unique_ptr<CapturePcm>(new ScriptedPcm(state)); };
}

void ScriptedInput::breakIt()
{
    m_state->epoch.fetch_add(1);
    m_state->broken.store(true);
}

void ScriptedInput::mend()
{
    m_state->broken.store(false);
}

int ScriptedPcm::open(const QByteArray &, QString *error)
{
    // Counted before the failure check, so refused attempts show in opens() too.
    m_state->opens.fetch_add(1);
    const bool brokenNow = m_state->broken.load();
    if (brokenNow && m_state->pattern.openResult < 0) {
        if (error)
            *error = QStringLiteral("entrée absente");
        return m_state->pattern.openResult;
    }
    m_open = true;
    m_epoch = m_state->epoch.load();
    m_openedBroken = brokenNow;
    // Comes after the epoch and m_openedBroken are set because start() calls broken(); its result
    // is dropped, so a broken input can still open.
    start();
    return 0;
}

bool ScriptedPcm::broken() const
{
    if (m_state->broken.load())
        return true;
    return m_state->pattern.reopenNeeded && (m_openedBroken || m_epoch != m_state->epoch.load());
}

// Frames captured since the stream started and not read yet; an input not read for longer than
// its buffer keeps only the newest buffer's worth.
size_t ScriptedPcm::ready()
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_started).count();
    const uint64_t captured = uint64_t(us) * Rate / 1000000;
    // After 0.7 s unread, 30870 frames are captured and 22050 fit the buffer, so m_delivered jumps
    // to 8820.
    m_delivered = std::max(m_delivered, captured > BufferFrames ? captured - BufferFrames : 0);
    return size_t(captured - m_delivered);
}

int ScriptedPcm::wait(int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (broken()) {
        if (m_state->pattern.waitResult != 0)
            return m_state->pattern.waitResult;
        std::this_thread::sleep_until(end);
        return 0;
    }
    // Waits for a whole period, about 23 ms of sound, whereas read() hands over whatever is there.
    while (ready() < PeriodFrames) {
        if (Clock::now() >= end)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}

long ScriptedPcm::read(int16_t *frames, size_t count)
{
    if (broken())
        return m_state->pattern.readResult;
    const size_t n = std::min(count, ready());
    if (n == 0)
        return -EAGAIN;
    std::fill_n(frames, n * 2, ScriptedInput::Level);
    m_delivered += n;
    return long(n);
}

int ScriptedPcm::recover(int)
{
    return broken() ? m_state->pattern.recoverResult : 0;
}

int ScriptedPcm::start()
{
    m_started = Clock::now();
    m_delivered = 0;
    return broken() ? m_state->pattern.recoverResult : 0;
}
