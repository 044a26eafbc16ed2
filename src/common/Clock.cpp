/*
 * Reads the system's local time and a timer that starts at the first tick request.
 */
#include "common/Clock.h"

#include <QElapsedTimer>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::tickMs() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
