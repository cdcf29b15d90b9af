#ifndef EVENTWAIT_H
#define EVENTWAIT_H

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Waits the given time while processing all events, so the program stays
// responsive. The wait ends early as soon as `interrupted` says so.
inline void sleepMilliseconds(int ms, const std::function<bool()> &interrupted = {})
{
    // A monotonic clock, so that the wait lasts its full time across midnight
    // or a change of the system time.
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        if (interrupted && interrupted())
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
}

#endif
