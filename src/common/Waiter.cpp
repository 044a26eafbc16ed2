#include "common/Waiter.h"

#include "common/Clock.h"

#include <QCoreApplication>
#include <QThread>

void EventLoopWaiter::delay(unsigned ms)
{
    const qint64 start = m_clock.tickMs();
    if (m_hurried)
        ms = 0;
    try {
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (m_clock.tickMs() - start < qint64(ms))
                QThread::msleep(1);
        } while (m_clock.tickMs() - start < qint64(ms));
    } catch (...) {
        // A failure inside an event handled during the wait must not end the wait's caller.
    }
}
