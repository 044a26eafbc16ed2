#pragma once
// The wait seam behind Misc_Delay: waits while window messages, ticks and operator events keep
// being processed. The program really waits; tests advance their fake clock instead. UI thread.

class Clock;

class Waiter {
public:
    virtual ~Waiter() = default;
    virtual void delay(unsigned ms) = 0;
    // While a restart records first, the pauses that only let the windows show progress are
    // skipped: a delay processes the pending events once and returns.
    virtual void setHurried(bool hurried) { m_hurried = hurried; }
    bool hurried() const { return m_hurried; }

protected:
    bool m_hurried = false;
};

// Processes pending events in a loop until `ms` milliseconds of the clock have passed
// (at least once, even for 0 ms); hurried, only once.
class EventLoopWaiter : public Waiter {
public:
    explicit EventLoopWaiter(const Clock &clock) : m_clock(clock) {}
    void delay(unsigned ms) override;

private:
    const Clock &m_clock;
};
