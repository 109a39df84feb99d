#pragma once

#include <QtGlobal>
#include <functional>

// Waits while the event loop keeps running, so the window stays responsive.
class EventLoopDelay
{
public:
    // Returns after msec milliseconds, processing events in slices of at
    // most maxTime milliseconds meanwhile.
    static void wait(unsigned int msec, unsigned int maxTime);
    // The same, measured on the given clock (milliseconds that never go
    // backwards); the overload above uses the system's monotonic clock.
    static void wait(unsigned int msec, unsigned int maxTime,
                     const std::function<qint64()> &clockMs);
};
