#pragma once
// A clock the test sets and advances; the splash screen's fake pauses advance it. Setting it
// forward is time passing (its steady clock follows); jumpTo() is someone setting the wall clock.

#include "common/Clock.h"

class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    qint64 tickMs() const override { return m_tick; }
    qint64 steadyMs() const override { return m_steady; }
    void set(const QDateTime &dt)
    {
        m_steady += qMax<qint64>(0, m_now.msecsTo(dt));
        m_now = dt;
    }
    void jumpTo(const QDateTime &dt) { m_now = dt; }
    void advanceMs(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_tick += ms;
        m_steady += ms;
    }

private:
    QDateTime m_now;
    qint64 m_tick = 0;
    qint64 m_steady = 0;
};
