// The series' storage gives back every key and value bit for bit, whether a block keeps its
// keys as milliseconds or as they came and its values in a palette or as they came, and
// searches across blocks of all kinds alike.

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

// Compares bytes because == calls 0.0 and -0.0 equal and never finds a NaN equal to itself.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The chart's key of a time: whole milliseconds, as seconds.
double timeKey(qint64 ms)
{
    // Both operands are exact, so the division rounds once and yields the double nearest to that
    // time.
    return double(ms) / 1000.0;
}

using KeyOf = std::function<double(qint64 index)>;

// distinct 0: values as readings give them, a hundred distinct ones with gaps and the
// extremes and both zeros among them; else distinct values over and over.
double valueOf(qint64 i, qint64 distinct)
{
    // With distinct = 3 the values run 1000, 1000.37, 1000.74 and then 1000 again, bit for bit.
    if (distinct > 0)
        return 1000.0 + double(i % distinct) * 0.37;
    if (i % 101 == 3)
        return std::numeric_limits<double>::quiet_NaN();
    if (i % 1009 == 5)
        return -std::numeric_limits<double>::max();
    if (i % 997 == 7)
        return -0.0; // not the 0.0 of the rest
    // 97 values from 0.0 to about 344.2; with NaN, the negative extreme and -0.0 from above that
    // makes the hundred.
    return 25.1 * double(i % 97) / 7.0;
}

} // namespace

// Lets a std::function travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(KeyOf)

class TestPointBlocks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keysAndValuesComeBackExactly_data();
    void keysAndValuesComeBackExactly();
    void compactWhereExact_data();
    void compactWhereExact();
    void clearStartsAgain();
};

void TestPointBlocks::keysAndValuesComeBackExactly_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<KeyOf>("keyOf");
    // Keys in ascending order: the searches are checked too.
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<qint64>("distinctValues");

    const qint64 start = 1766000000000; // December 2025, in ms
    QTest::newRow("a reading a millisecond, three blocks")
        << 3 * Block + 5 << KeyOf([=](qint64 i) { return timeKey(start + i); }) << true << qint64(0);
    // The integer division maps 1,700 readings to 1,000 ms: indexes 0 to 4 give the milliseconds
    // 0, 0, 1, 1 and 2.
    QTest::newRow("1,700 readings a second, several in one millisecond")
        << 2 * Block << KeyOf([=](qint64 i) { return timeKey(start + i * 10 / 17); }) << true << qint64(0);
    // The 0.4 ms extra keeps the key below its successor, so the order holds while a single key in
    // a block of whole milliseconds stops being one.
    QTest::newRow("a fraction of a millisecond in the middle of a block")
        << 3 * Block << KeyOf([=](qint64 i) {
               return i == Block + 100 ? timeKey(start + i) + 0.0004 : timeKey(start + i);
           })
        << true << qint64(0);
    QTest::newRow("a fraction first in a block")
        << 2 * Block << KeyOf([=](qint64 i) { return i == Block ? 1766000065.5361234 : timeKey(start + i); })
        << false << qint64(0);
    // 31 days are 2,678,400,000 ms, more than a signed 32-bit number holds, so the distance
    // between two keys of one block exceeds that range.
    QTest::newRow("a month without readings inside a block")
        << Block + 10 << KeyOf([=](qint64 i) { return timeKey(start + (i < 50 ? i : i + 31LL * 86400000)); })
        << true << qint64(0);
    // 2147483647 is the largest signed 32-bit number; every step between neighbours is that far,
    // forwards or backwards.
    QTest::newRow("24 days back and forth inside a block")
        << qint64(1000) << KeyOf([=](qint64 i) { return timeKey(start + (i % 2 ? 2147483647LL : 0)); }) << false
        << qint64(0);
    // Starts one day before 1970 and covers only 35 seconds, so every key is negative.
    QTest::newRow("before 1970") << qint64(5000) << KeyOf([](qint64 i) { return timeKey(-86400000 + i * 7); })
                                 << true << qint64(0);
    // A whole number of milliseconds has no minus zero, so the sign would be lost if such a key
    // were kept that way.
    QTest::newRow("zero and minus zero")
        << qint64(6) << KeyOf([](qint64 i) { return i % 2 ? -0.0 : 0.0; }) << false << qint64(0);
    // Every third key is a whole second, the others are no whole milliseconds, so both sorts
    // alternate within a block.
    QTest::newRow("thirds of a second")
        << qint64(3000) << KeyOf([](qint64 i) { return i / 3.0; }) << true << qint64(0);
    QTest::newRow("each value new, three blocks")
        << 3 * Block << KeyOf([=](qint64 i) { return timeKey(start + i); }) << true << 3 * Block;
    // This row and the next one sit on either side of the palette's limit.
    QTest::newRow("as many values as the palette holds")
        << 2 * Block << KeyOf([=](qint64 i) { return timeKey(start + i); }) << true
        << qint64(PointBlocks::PaletteSize);
    QTest::newRow("one value more than the palette holds")
        << 2 * Block << KeyOf([=](qint64 i) { return timeKey(start + i); }) << true
        << qint64(PointBlocks::PaletteSize + 1);
    // At this size neighbouring doubles are exactly 0.125 apart, so each key is the very next
    // double after the one before.
    QTest::newRow("far future") << qint64(100) << KeyOf([](qint64 i) { return 1e15 + i * 0.125; }) << true
                                << qint64(0);
    // Around 4e12 seconds doubles lie about 0.0005 s apart, still close enough for each
    // millisecond to have a double of its own.
    QTest::newRow("the largest exact milliseconds")
        << qint64(100) << KeyOf([](qint64 i) { return timeKey(3999999999999000 + i); }) << true << qint64(0);
}

void TestPointBlocks::keysAndValuesComeBackExactly()
{
    QFETCH(qint64, count);
    QFETCH(KeyOf, keyOf);
    QFETCH(bool, ascending);
    QFETCH(qint64, distinctValues);

    PointBlocks points;
    std::vector<double> keys;
    for (qint64 i = 0; i < count; ++i) {
        keys.push_back(keyOf(i));
        points.append(keys.back(), valueOf(i, distinctValues));
    }
    QCOMPARE(points.size(), count);
    for (qint64 i = 0; i < count; ++i) {
        if (!sameBits(points.key(i), keys[size_t(i)]))
            QFAIL(qPrintable(QStringLiteral("key %1: %2, expected %3")
                                 .arg(i)
                                 .arg(points.key(i), 0, 'g', 17)
                                 .arg(keys[size_t(i)], 0, 'g', 17)));
        if (!sameBits(points.value(i), valueOf(i, distinctValues)))
            QFAIL(qPrintable(QStringLiteral("value %1").arg(i)));
    }

    if (ascending) {
        // Searches about a thousand keys at most, spread over the series: 196,613 points give a
        // step of 197. The lower limit of 1 keeps the step from being zero for short series.
        for (qint64 i = 0; i < count; i += std::max<qint64>(1, count / 997)) {
            const double key = keys[size_t(i)];
            const auto lower = std::lower_bound(keys.begin(), keys.end(), key) - keys.begin();
            const auto upper = std::upper_bound(keys.begin(), keys.end(), key) - keys.begin();
            QCOMPARE(points.lowerBound(0, count, key), qint64(lower));
            QCOMPARE(points.upperBound(0, count, key), qint64(upper));
            // The starting guess runs through the series in the opposite direction to the key, so
            // it is sometimes close and sometimes at the far end; the result must not depend on
            // it.
            QCOMPARE(points.lowerBoundNear(0, count, count - 1 - i, key), qint64(lower));
        }
    }

    // Scanning the stored blocks must give the same span as adding the original values one by one.
    ValueSpan span;
    points.scan(0, count, span);
    ValueSpan expected;
    for (qint64 i = 0; i < count; ++i)
        expected.add(valueOf(i, distinctValues));
    QCOMPARE(span.isEmpty(), expected.isEmpty());
    if (!expected.isEmpty()) {
        QCOMPARE(span.lower, expected.lower);
        QCOMPARE(span.upper, expected.upper);
        QCOMPARE(span.lowestPositive, expected.lowestPositive);
    }
}

void TestPointBlocks::compactWhereExact_data()
{
    QTest::addColumn<bool>("wholeMilliseconds");
    QTest::addColumn<qint64>("distinctValues");
    // Bytes a point at most: 4 for a key of milliseconds, 2 for a value from the palette,
    // 8 more for either kept as it came.
    QTest::addColumn<double>("most");

    const qint64 each = 2 * Block;
    // 4 + 2 bytes, with half a byte to spare for whatever is stored once per block. The other rows
    // add 8 for each part kept as it came, up to 4 + 2 + 8 + 8 = 22.
    QTest::newRow("times, repeating readings") << true << qint64(0) << 6.5;
    QTest::newRow("times, each value new") << true << each << 14.5;
    QTest::newRow("fractions, repeating readings") << false << qint64(0) << 14.5;
    QTest::newRow("fractions, each value new") << false << each << 22.5;
}

void TestPointBlocks::compactWhereExact()
{
    QFETCH(bool, wholeMilliseconds);
    QFETCH(qint64, distinctValues);
    QFETCH(double, most);
    PointBlocks points;
    // Two full blocks, so that no partly filled block distorts the average.
    const qint64 count = 2 * Block;
    for (qint64 i = 0; i < count; ++i)
        points.append(wholeMilliseconds ? timeKey(1766000000000 + i) : double(i) / 3.0, valueOf(i, distinctValues));
    const double perPoint = double(points.memoryBytes()) / double(count);
    QVERIFY2(perPoint <= most, qPrintable(QString::number(perPoint)));
    // The lower limit catches the opposite error: a row expected at 14.5 must use more than 6.5,
    // so its data really was kept the long way.
    QVERIFY2(perPoint > most - 8.0, qPrintable(QString::number(perPoint)));
}

void TestPointBlocks::clearStartsAgain()
{
    PointBlocks points;
    // Goes three points into a second block, so clear() has more than one to drop.
    for (qint64 i = 0; i < Block + 3; ++i)
        points.append(i == 7 ? 0.5 : timeKey(i), 1.0);
    points.clear();
    QCOMPARE(points.size(), qint64(0));
    // clear() gives the memory back too, and does not merely reset the count.
    QCOMPARE(points.memoryBytes(), std::size_t(0));
    points.append(timeKey(1766000000123), 2.5);
    QCOMPARE(points.size(), qint64(1));
    // The new key lies far from those before, so it reads back correctly only if nothing of the
    // old blocks' state is applied to it.
    QVERIFY(sameBits(points.key(0), timeKey(1766000000123)));
    QCOMPARE(points.value(0), 2.5);
}

QTEST_APPLESS_MAIN(TestPointBlocks)
#include "tst_pointblocks.moc"
