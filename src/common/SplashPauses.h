#pragma once
// The pauses of start-up that leave the splash screen's progress text on screen long enough to be
// read. They are the only waits of the program, and the windows' side makes them; the core never
// waits otherwise. A restart that records first (after a crash or a power cut) makes none. UI thread.

class SplashPauses {
public:
    virtual ~SplashPauses() = default;
    void pause(unsigned ms)
    {
        if (!m_hurried)
            keepSplashShown(ms);
    }
    void setHurried(bool hurried) { m_hurried = hurried; }
    bool hurried() const { return m_hurried; }

protected:
    // Keeps the splash screen up, with its window events processed, for `ms` milliseconds.
    virtual void keepSplashShown(unsigned ms) = 0;

private:
    bool m_hurried = false;
};
