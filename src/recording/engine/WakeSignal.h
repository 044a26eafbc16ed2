#pragma once
// Wakes a sleeping thread from any other thread without a lock: an eventfd that counts signals.
// The writer thread sleeps on it until the capture thread has put a block in the ring or the UI
// thread has posted a command; a signal given before the sleep is not lost.

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal &) = delete;
    WakeSignal &operator=(const WakeSignal &) = delete;

    // Any thread; never blocks, allocates or locks.
    void signal();
    // Sleeps until a signal (returns true) or `timeoutMs` (false; a negative time-out waits for
    // ever), and clears the signals given so far.
    bool wait(int timeoutMs);

private:
    int m_fd = -1;
};
