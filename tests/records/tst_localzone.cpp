// Naming the system's zone file in TZ must leave every local time as it was; a TZ the user
// set is left alone.

#include "LocalZone.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <QtTest>

class TestLocalZone : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameTimesAfterPinning();
    void userZoneLeftAlone();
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

QTEST_GUILESS_MAIN(TestLocalZone)
#include "tst_localzone.moc"
