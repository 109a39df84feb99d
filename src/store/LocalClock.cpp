/*
 * Turns epoch milliseconds into date-times with a fixed offset, cached for the span between two
 * zone transitions. at() changes that cache without a lock, so threads must not share an instance
 * unguarded.
 */
#include "LocalClock.h"

#include <limits>

LocalClock::LocalClock() : m_zone(QTimeZone::systemTimeZone())
{
    m_zoneAgrees = m_zone.isValid();
}

QDateTime LocalClock::at(qint64 ms)
{
    if (!m_zoneAgrees)
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    // The span excludes its end, and starts out as 1 to 0 so that the first call fills it.
    if (ms < m_spanFrom || ms >= m_spanTo) {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        const int local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
        m_offset = m_zone.offsetFromUtc(utc);
        if (m_offset != local) {
            m_zoneAgrees = false;
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
        }
        // previousTransition() looks strictly before its argument; the extra 1 ms includes a
        // transition at exactly ms.
        const QTimeZone::OffsetData before = m_zone.previousTransition(utc.addMSecs(1));
        const QTimeZone::OffsetData after = m_zone.nextTransition(utc);
        m_spanFrom = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch()
                                            : std::numeric_limits<qint64>::min();
        m_spanTo = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch()
                                         : std::numeric_limits<qint64>::max();
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, m_offset);
}
