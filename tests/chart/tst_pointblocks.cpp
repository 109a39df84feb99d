// The series' storage gives back every key and value bit for bit, whether a block keeps its
// keys as milliseconds or as they came, and searches across blocks of both kinds alike.

#include "PointBlocks.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr qint64 Block = PointBlocks::BlockSize;

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The chart's key of a time: whole milliseconds, as seconds.
double timeKey(qint64 ms)
{
    return double(ms) / 1000.0;
}

using KeyOf = std::function<double(qint64 index)>;

} // namespace

Q_DECLARE_METATYPE(KeyOf)

class TestPointBlocks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keysAndValuesComeBackExactly_data();
    void keysAndValuesComeBackExactly();
    void clearStartsAgain();
};

void TestPointBlocks::keysAndValuesComeBackExactly_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<KeyOf>("keyOf");
    // Keys in ascending order: the searches are checked too.
    QTest::addColumn<bool>("ascending");
    // Every key a whole millisecond near its block's first: 4 bytes a key.
    QTest::addColumn<bool>("compact");

    const qint64 start = 1766000000000; // December 2025, in ms
    QTest::newRow("a reading a millisecond, three blocks")
        << 3 * Block + 5 << KeyOf([=](qint64 i) { return timeKey(start + i); }) << true << true;
    QTest::newRow("1,700 readings a second, several in one millisecond")
        << 2 * Block << KeyOf([=](qint64 i) { return timeKey(start + i * 10 / 17); }) << true << true;
    QTest::newRow("a fraction of a millisecond in the middle of a block")
        << 3 * Block << KeyOf([=](qint64 i) {
               return i == Block + 100 ? timeKey(start + i) + 0.0004 : timeKey(start + i);
           })
        << true << false;
    QTest::newRow("a fraction first in a block")
        << 2 * Block << KeyOf([=](qint64 i) { return i == Block ? 1766000065.5361234 : timeKey(start + i); })
        << false << false;
    QTest::newRow("a month without readings inside a block")
        << Block + 10 << KeyOf([=](qint64 i) { return timeKey(start + (i < 50 ? i : i + 31LL * 86400000)); })
        << true << false;
    QTest::newRow("24 days back and forth inside a block")
        << qint64(1000) << KeyOf([=](qint64 i) { return timeKey(start + (i % 2 ? 2147483647LL : 0)); }) << false
        << true;
    QTest::newRow("before 1970") << qint64(5000) << KeyOf([](qint64 i) { return timeKey(-86400000 + i * 7); })
                                 << true << true;
    QTest::newRow("zero and minus zero")
        << qint64(6) << KeyOf([](qint64 i) { return i % 2 ? -0.0 : 0.0; }) << false << false;
    QTest::newRow("thirds of a second")
        << qint64(3000) << KeyOf([](qint64 i) { return i / 3.0; }) << true << false;
    QTest::newRow("far future") << qint64(100) << KeyOf([](qint64 i) { return 1e15 + i * 0.125; }) << true
                                << false;
    QTest::newRow("the largest exact milliseconds")
        << qint64(100) << KeyOf([](qint64 i) { return timeKey(3999999999999000 + i); }) << true << true;
}

void TestPointBlocks::keysAndValuesComeBackExactly()
{
    QFETCH(qint64, count);
    QFETCH(KeyOf, keyOf);
    QFETCH(bool, ascending);
    QFETCH(bool, compact);

    PointBlocks points;
    std::vector<double> keys;
    for (qint64 i = 0; i < count; ++i) {
        keys.push_back(keyOf(i));
        // Values as readings give them: not whole numbers, gaps, the extremes.
        double value = 25.1 * double(i % 97) / 7.0;
        if (i % 101 == 3)
            value = std::numeric_limits<double>::quiet_NaN();
        if (i % 1009 == 5)
            value = -std::numeric_limits<double>::max();
        points.append(keys.back(), value);
    }
    QCOMPARE(points.size(), count);
    for (qint64 i = 0; i < count; ++i) {
        if (!sameBits(points.key(i), keys[size_t(i)]))
            QFAIL(qPrintable(QStringLiteral("key %1: %2, expected %3")
                                 .arg(i)
                                 .arg(points.key(i), 0, 'g', 17)
                                 .arg(keys[size_t(i)], 0, 'g', 17)));
        double value = 25.1 * double(i % 97) / 7.0;
        if (i % 101 == 3)
            value = std::numeric_limits<double>::quiet_NaN();
        if (i % 1009 == 5)
            value = -std::numeric_limits<double>::max();
        if (!sameBits(points.value(i), value))
            QFAIL(qPrintable(QStringLiteral("value %1").arg(i)));
    }

    if (ascending) {
        for (qint64 i = 0; i < count; i += std::max<qint64>(1, count / 997)) {
            const double key = keys[size_t(i)];
            const auto lower = std::lower_bound(keys.begin(), keys.end(), key) - keys.begin();
            const auto upper = std::upper_bound(keys.begin(), keys.end(), key) - keys.begin();
            QCOMPARE(points.lowerBound(0, count, key), qint64(lower));
            QCOMPARE(points.upperBound(0, count, key), qint64(upper));
            QCOMPARE(points.lowerBoundNear(0, count, count - 1 - i, key), qint64(lower));
        }
    }

    // Whether the keys took 4 bytes: the values keep their 8.
    const double perPoint = double(points.memoryBytes()) / double(count);
    const double blocks = double((count + Block - 1) / Block) * Block / double(count);
    if (compact)
        QVERIFY2(perPoint <= 12.0 * blocks + 1, qPrintable(QString::number(perPoint)));
    else
        QVERIFY2(perPoint > 12.0 * blocks + 1, qPrintable(QString::number(perPoint)));
}

void TestPointBlocks::clearStartsAgain()
{
    PointBlocks points;
    for (qint64 i = 0; i < Block + 3; ++i)
        points.append(i == 7 ? 0.5 : timeKey(i), 1.0);
    points.clear();
    QCOMPARE(points.size(), qint64(0));
    QCOMPARE(points.memoryBytes(), std::size_t(0));
    points.append(timeKey(1766000000123), 2.5);
    QCOMPARE(points.size(), qint64(1));
    QVERIFY(sameBits(points.key(0), timeKey(1766000000123)));
    QCOMPARE(points.value(0), 2.5);
}

QTEST_APPLESS_MAIN(TestPointBlocks)
#include "tst_pointblocks.moc"
