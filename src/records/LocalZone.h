#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

// Every record's Date/Time is a local time, converted by the C library. While TZ is unset,
// glibc looks at /etc/localtime on disk again for every conversion (two look-ups for each
// record read back from the store, each costing more than the rest of its decoding).
// Naming that file in TZ makes it read the zone once; the times stay exactly the same. The
// one difference: a change of the system's zone is seen at the program's next start.
//
// An instance converts many times in a row (a session read back, an export): between two
// transitions of the zone the offset stays the same, so it asks for the offset once per
// such span and gives exactly the date-times and offsets Qt's own conversions give. Near a
// transition, where a local time may be ambiguous, and without a zone named in TZ, it asks
// Qt every time. One instance per thread; instances share nothing.
class LocalZone
{
public:
    // Sets TZ to ":/etc/localtime" when TZ is unset and the file exists; true when it did.
    // First thing in main(), before any thread starts: the environment is not safe to
    // change once other threads may read it.
    static bool pinSystemZone();

    LocalZone();
    ~LocalZone();

    // QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime).
    QDateTime localTime(qint64 msSinceEpoch);
    // time.offsetFromUtc().
    int offsetFromUtc(const QDateTime &time);

private:
    // The span holding utcMs is known and utcMs lies in its unambiguous part.
    bool inSpan(qint64 utcMs);
    bool zoneUnchanged();
    void learnSpan(qint64 utcMs, int offset);

    QByteArray m_tz;          // the TZ the span was learnt under
    const char *m_tzAt = nullptr; // where the environment held it when last asked
    QTimeZone m_zone;         // Qt's reading of that zone, for its transitions
    bool m_usable = false;    // the zone agreed with the C library so far
    qint64 m_spanFrom = 1;    // [from, to): UTC ms between two transitions
    qint64 m_spanTo = 0;
    qint64 m_safeFrom = 1;    // [safeFrom, safeTo): no local time there is ambiguous
    qint64 m_safeTo = 0;
    int m_offset = 0;         // seconds east of UTC within the span
};
