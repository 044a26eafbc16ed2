#pragma once
// The splash screen's pauses without a screen: adds up the time paused and moves the fake clock
// on by it, when there is one.

#include "FakeClock.h"
#include "common/SplashPauses.h"

class FakeSplashPauses : public SplashPauses {
public:
    explicit FakeSplashPauses(FakeClock *clock = nullptr) : m_clock(clock) {}
    qint64 totalMs = 0;

protected:
    void keepSplashShown(unsigned ms) override
    {
        totalMs += ms;
        if (m_clock)
            m_clock->advanceMs(ms);
    }

private:
    FakeClock *m_clock;
};
