#pragma once

#include <QDateTime>
#include <QTimeZone>

// Local date-times of reception times, as the link stamped them, for reading many records
// back. A LocalTime date-time asks the C library for its offset every time (a file check
// each); the offset only changes at the zone's transitions, so it is asked once a span and
// the date-times carry it. Falls back to LocalTime where Qt's zone and the library differ.
class LocalClock
{
public:
    LocalClock();

    QDateTime at(qint64 msSinceEpoch);

private:
    QTimeZone m_zone;
    qint64 m_spanFrom = 1;
    qint64 m_spanTo = 0;
    int m_offset = 0;
    bool m_zoneAgrees = true;
};
