#pragma once
// The clock seam: local "now" and a millisecond tick counter. The program uses the system clock;
// tests drive a fake one. UI thread.

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual qint64 tickMs() const = 0;   // monotonic milliseconds
    // Milliseconds of a clock that nobody sets: the wall clock's advance is checked against it to
    // see the wall clock jump. A clock without one follows "now", so it never seems to jump.
    virtual qint64 steadyMs() const { return now().toMSecsSinceEpoch(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 tickMs() const override;
    qint64 steadyMs() const override { return tickMs(); }
};
