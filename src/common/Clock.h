#pragma once
// The clock seam: local "now" and a millisecond tick counter. The program uses the system clock;
// tests drive a fake one. UI thread.

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual qint64 tickMs() const = 0;   // monotonic milliseconds
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 tickMs() const override;
};
