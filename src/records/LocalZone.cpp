#include "LocalZone.h"

#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
// Qt converts local times before 1970 and after 2037 by rules of its own: those stay its.
constexpr qint64 kFirstMs = 2 * kMsPerDay;
constexpr qint64 kLastMs = 2145916799000LL - 2 * kMsPerDay;
// A span is trusted at most a day either side of where it was learnt: the zone's
// transitions are asked again, cheaply, rather than trusted over years.
constexpr qint64 kReach = kMsPerDay;
// Beyond the change of offset itself, an hour more keeps well clear of the local times a
// transition makes ambiguous or skips.
constexpr qint64 kSlackMs = 3600000;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

int qtOffset(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc();
}

} // namespace

bool LocalZone::pinSystemZone()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return false;
    // The leading colon names a zone file rather than a rule; Qt reads it as the system zone.
    qputenv("TZ", ":/etc/localtime");
    tzset();
    return true;
}

LocalZone::LocalZone() = default;

LocalZone::~LocalZone() = default;

bool LocalZone::zoneUnchanged()
{
    // Without a zone named in TZ the C library may read the system's zone file again at any
    // conversion, so nothing learnt is sure to hold.
    const char *tz = std::getenv("TZ");
    if (!tz || !*tz)
        return false;
    // setenv() gives a changed value a string of its own: the same address is the same zone.
    if (tz != m_tzAt && m_tz != tz) {
        m_tz = tz;
        m_zone = QTimeZone::systemTimeZone();
        m_usable = m_zone.isValid();
        m_spanFrom = m_safeFrom = 1;
        m_spanTo = m_safeTo = 0;
    }
    m_tzAt = tz;
    return m_usable;
}

void LocalZone::learnSpan(qint64 utcMs, int offset)
{
    m_spanFrom = m_safeFrom = 1;
    m_spanTo = m_safeTo = 0;
    if (!m_usable || utcMs < kFirstMs || utcMs >= kLastMs)
        return;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    if (m_zone.offsetFromUtc(at) != offset) {
        // Qt's zone and the C library read the zone differently: ask the library always.
        m_usable = false;
        return;
    }
    qint64 from = std::max(kFirstMs, utcMs - kReach);
    qint64 to = std::min(kLastMs, utcMs + kReach);
    qint64 safeFrom = from;
    qint64 safeTo = to;
    const QTimeZone::OffsetData before = m_zone.previousTransition(at.addMSecs(1));
    if (before.atUtc.isValid()) {
        const qint64 t = before.atUtc.toMSecsSinceEpoch();
        const int earlier = m_zone.offsetFromUtc(before.atUtc.addMSecs(-1));
        from = std::max(from, t);
        safeFrom = std::max(safeFrom, t + qAbs(earlier - offset) * 1000LL + kSlackMs);
    }
    const QTimeZone::OffsetData after = m_zone.nextTransition(at);
    if (after.atUtc.isValid()) {
        const qint64 t = after.atUtc.toMSecsSinceEpoch();
        to = std::min(to, t);
        safeTo = std::min(safeTo, t - qAbs(after.offsetFromUtc - offset) * 1000LL - kSlackMs);
    }
    if (safeFrom < safeTo && (qtOffset(safeFrom) != offset || qtOffset(safeTo - 1) != offset)) {
        m_usable = false;
        return;
    }
    m_spanFrom = from;
    m_spanTo = to;
    m_safeFrom = safeFrom;
    m_safeTo = safeTo;
    m_offset = offset;
}

bool LocalZone::inSpan(qint64 utcMs)
{
    return utcMs >= m_safeFrom && utcMs < m_safeTo;
}

QDateTime LocalZone::localTime(qint64 msSinceEpoch)
{
    if (!zoneUnchanged())
        return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime);
    if (!inSpan(msSinceEpoch)) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime);
        // Close to a transition the span is known but not safe: no need to learn it again.
        if (msSinceEpoch < m_spanFrom || msSinceEpoch >= m_spanTo)
            learnSpan(msSinceEpoch, time.offsetFromUtc());
        return time;
    }
    // The wall clock of an unambiguous local time: Qt finds the same instant from it, with
    // the same daylight-saving state, at a fraction of the cost of converting the instant.
    const qint64 local = msSinceEpoch + qint64(m_offset) * 1000;
    const qint64 day = floorDiv(local, kMsPerDay);
    return QDateTime(QDate::fromJulianDay(day + kEpochJulianDay),
                     QTime::fromMSecsSinceStartOfDay(int(local - day * kMsPerDay)), Qt::LocalTime);
}

int LocalZone::offsetFromUtc(const QDateTime &time)
{
    if (time.timeSpec() != Qt::LocalTime || !time.isValid() || !zoneUnchanged())
        return time.offsetFromUtc();
    const qint64 local = (time.date().toJulianDay() - kEpochJulianDay) * kMsPerDay
                         + time.time().msecsSinceStartOfDay();
    const qint64 utc = local - qint64(m_offset) * 1000;
    if (inSpan(utc))
        return m_offset;
    const int offset = time.offsetFromUtc();
    const qint64 at = local - qint64(offset) * 1000;
    if (at < m_spanFrom || at >= m_spanTo)
        learnSpan(at, offset);
    return offset;
}
