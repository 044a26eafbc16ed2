/*
 * Turns an eventfd into a wake-up latch: signal adds one to the kernel's counter, wait polls until
 * it is non-zero and reads it back to zero, so several signals given before a wait end a single
 * sleep.
 */
#include "recording/engine/WakeSignal.h"

#include "recording/AudioCtl.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

WakeSignal::WakeSignal() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        throw AudioCtlError("Moteur audio : signal de réveil impossible (eventfd)");
}

WakeSignal::~WakeSignal()
{
    close(m_fd);
}

void WakeSignal::signal()
{
    const uint64_t one = 1;
    // Only a counter at its maximum refuses a write, and that one is already signalled.
    [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
}

bool WakeSignal::wait(int timeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    int ready;
    do
        ready = poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    // Zero is a time-out and a negative value a poll failure; both report no signal.
    if (ready <= 0)
        return false;
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(m_fd, &count, sizeof count);
    return true;
}
