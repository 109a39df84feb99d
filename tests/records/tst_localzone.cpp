// Naming the system's zone file in TZ must leave every local time as it was; a TZ the user
// set is left alone. The span cache gives exactly Qt's local times and offsets, on both
// sides of a zone's transitions and after TZ changes.

#include "LocalZone.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <QtTest>

#include <memory>

class TestLocalZone : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameTimesAfterPinning();
    void userZoneLeftAlone();
    void sameAsQtAcrossTransitions_data();
    void sameAsQtAcrossTransitions();
    void followsAChangeOfZone();
};

namespace {

// Reception times a session may hold: the epoch, both sides of a spring and an autumn
// change in the northern and the southern half, a leap day, far ahead.
const qint64 kTimes[] = {
    0LL,
    1711846799999LL, 1711846800000LL, 1711846800001LL,     // 2024-03-31 01:00 UTC
    1729990799999LL, 1729990800000LL, 1729994400000LL,     // 2024-10-27 01:00 / 02:00 UTC
    1712430000000LL, 1728136800000LL,                      // 2024-04-07, 2024-10-05 (south)
    1709164800123LL,                                        // 2024-02-29
    1797000000000LL, 4102444800000LL,                       // 2026-12, 2100-01-01
};

QStringList describe()
{
    QStringList out;
    for (const qint64 ms : kTimes) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
        out << t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('|')
                   + QString::number(t.offsetFromUtc()) + QLatin1Char('|') + t.toString(Qt::ISODate)
                   + QLatin1Char('|') + QString::number(t.toMSecsSinceEpoch())
                   + QLatin1Char('|') + QString::number(t.isDaylightTime());
    }
    out << QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return out;
}

} // namespace

void TestLocalZone::sameTimesAfterPinning()
{
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        QSKIP("no /etc/localtime here");
    qunsetenv("TZ");
    tzset();
    const QStringList before = describe();
    QVERIFY(LocalZone::pinSystemZone());
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    QCOMPARE(describe(), before);
    // Once pinned, again is nothing.
    QVERIFY(!LocalZone::pinSystemZone());
    qunsetenv("TZ");
    tzset();
}

void TestLocalZone::userZoneLeftAlone()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QVERIFY(!LocalZone::pinSystemZone());
    QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    qputenv("TZ", "");
    QVERIFY(!LocalZone::pinSystemZone());
    QCOMPARE(qgetenv("TZ"), QByteArray(""));
    qunsetenv("TZ");
    tzset();
}

namespace {

// Sets TZ for the life of the object, then puts it back.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray &zone)
        : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_saved;
    bool m_had;
};

// Everything of a date-time the program looks at.
QString describe(const QDateTime &t)
{
    return QStringLiteral("%1 %2 timeSpec %3 utc %4 offset %5 dst %6")
        .arg(t.date().toString(Qt::ISODate), t.time().toString(QStringLiteral("HH:mm:ss.zzz")))
        .arg(int(t.timeSpec()))
        .arg(t.toMSecsSinceEpoch())
        .arg(t.offsetFromUtc())
        .arg(int(t.isDaylightTime()));
}

} // namespace

void TestLocalZone::sameAsQtAcrossTransitions_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("transition"); // UTC

    QTest::newRow("Berlin, into summer time") << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
    QTest::newRow("Berlin, out of it") << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC);
    QTest::newRow("New York, out of summer time") << QByteArray("America/New_York") << QDateTime(QDate(2026, 11, 1), QTime(6, 0), Qt::UTC);
    // Half an hour, at half past the UTC hour; Newfoundland half an hour off the hour.
    QTest::newRow("Lord Howe") << QByteArray("Australia/Lord_Howe") << QDateTime(QDate(2026, 4, 4), QTime(15, 0), Qt::UTC);
    QTest::newRow("St. John's") << QByteArray("America/St_Johns") << QDateTime(QDate(2026, 11, 1), QTime(3, 30), Qt::UTC);
    // A whole day skipped: from -10 to +14 hours.
    QTest::newRow("Apia, across the date line") << QByteArray("Pacific/Apia") << QDateTime(QDate(2011, 12, 30), QTime(10, 0), Qt::UTC);
    QTest::newRow("system zone file") << QByteArray(":/etc/localtime") << QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC);
    QTest::newRow("UTC, no transitions") << QByteArray("UTC") << QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("TZ unset") << QByteArray() << QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
}

// Times walked minute by minute through a transition both ways, then far jumps: each the
// same date-time Qt makes of the instant, and the same offset Qt gives a local time, also
// the ambiguous wall-clock times an autumn change repeats.
void TestLocalZone::sameAsQtAcrossTransitions()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, transition);
    if (zone.startsWith(":/") && !QFileInfo::exists(QString::fromLatin1(zone.mid(1))))
        QSKIP("no zone file here");
    std::unique_ptr<ZoneScope> scope;
    if (zone.isNull()) {
        scope = std::make_unique<ZoneScope>(QByteArray());
        qunsetenv("TZ");
        tzset();
    } else {
        scope = std::make_unique<ZoneScope>(zone);
    }
    LocalZone local;
    QList<qint64> times;
    const qint64 at = transition.toMSecsSinceEpoch();
    for (qint64 m = -1800; m <= 1800; m += 1)
        times << at + m * 60000 + 7;
    for (qint64 m = 1800; m >= -1800; m -= 7)
        times << at + m * 60000 - 1;
    times << at - 86400000LL * 200 << at << at + 86400000LL * 200 << at - 1 << at + 1
          << at - 86400000LL * 3 << at + 86400000LL * 3;
    for (const qint64 ms : times) {
        const QDateTime qt = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
        const QDateTime fast = local.localTime(ms);
        QCOMPARE(describe(fast), describe(qt));
        QCOMPARE(fast, qt);
        QCOMPARE(local.offsetFromUtc(qt), qt.offsetFromUtc());
    }
    // Wall-clock times made by Qt itself, in the hours a change skips or repeats.
    const QDateTime wall = transition.toTimeSpec(Qt::LocalTime);
    for (int m = -180; m <= 180; m += 5) {
        const QDateTime t(wall.date(), wall.time().addSecs(m * 60), Qt::LocalTime);
        QCOMPARE(local.offsetFromUtc(t), t.offsetFromUtc());
    }
    // Other kinds of date-time keep their own offsets.
    const QDateTime fixed = QDateTime::fromMSecsSinceEpoch(at, Qt::OffsetFromUTC, -12600);
    QCOMPARE(local.offsetFromUtc(fixed), -12600);
    QCOMPARE(local.offsetFromUtc(transition), 0);
    QCOMPARE(local.offsetFromUtc(QDateTime()), QDateTime().offsetFromUtc());
}

// One zone learnt, another named in TZ: the next times are the new zone's.
void TestLocalZone::followsAChangeOfZone()
{
    const qint64 ms = QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    LocalZone local;
    {
        ZoneScope berlin("Europe/Berlin");
        QCOMPARE(local.localTime(ms).offsetFromUtc(), 7200);
        QCOMPARE(local.localTime(ms + 1).offsetFromUtc(), 7200);
    }
    {
        ZoneScope howe("Australia/Lord_Howe");
        QCOMPARE(local.localTime(ms + 2).offsetFromUtc(), 37800);
        QCOMPARE(local.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)), 37800);
    }
}

QTEST_GUILESS_MAIN(TestLocalZone)
#include "tst_localzone.moc"
