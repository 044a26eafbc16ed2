/*
 * Plays back a fixed stereo vector shared by the test thread and the PCMs; the atomic gate limits
 * how far ready() lets wait() and read() go, while each PCM keeps its own position.
 */
#include "GatedPcm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

GatedInput::GatedInput(std::vector<int16_t> stereo) : m_state(std::make_shared<State>())
{
    m_state->samples = std::move(stereo);
}

CapturePcmFactory GatedInput::factory()
{
    // The lambda holds its own reference, so the factory outlives the GatedInput.
    auto state = m_state;
    return [state] { return std::unique_ptr<CapturePcm>(new GatedPcm(state)); };
}

void GatedInput::openUpTo(uint64_t frames)
{
    // Capping at the frame count keeps read() inside the vector.
    m_state->gate.store(std::min<uint64_t>(frames, m_state->samples.size() / 2));
}

int GatedPcm::open(const QByteArray &, QString *)
{
    // m_delivered is kept, so reopening the same PCM resumes where it stopped.
    m_open = true;
    return 0;
}

size_t GatedPcm::ready() const
{
    const uint64_t gate = m_state->gate.load();
    return gate > m_delivered ? size_t(gate - m_delivered) : 0;
}

int GatedPcm::wait(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (ready() == 0) {
        if (std::chrono::steady_clock::now() >= end)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 1;
}

long GatedPcm::read(int16_t *frames, size_t count)
{
    const size_t n = std::min(count, ready());
    if (n == 0)
        return -EAGAIN;
    std::copy_n(m_state->samples.begin() + std::ptrdiff_t(m_delivered * 2), n * 2, frames);
    m_delivered += n;
    return long(n);
}
