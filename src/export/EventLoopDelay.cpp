/*
 * Runs the event loop until a deadline fixed at entry, so with msec 0 no event is processed.
 */
#include "EventLoopDelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <climits>

void EventLoopDelay::wait(unsigned int msec, unsigned int maxTime)
{
    QElapsedTimer timer;
    timer.start();
    wait(msec, maxTime, [&timer] { return timer.elapsed(); });
}

void EventLoopDelay::wait(unsigned int msec, unsigned int maxTime,
                          const std::function<qint64()> &clockMs)
{
    // processEvents() takes an int; a larger maxTime is capped instead of turning negative.
    const int slice = maxTime > unsigned(INT_MAX) ? INT_MAX : int(maxTime);
    const qint64 end = clockMs() + qint64(msec);
    while (clockMs() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, slice);
}
