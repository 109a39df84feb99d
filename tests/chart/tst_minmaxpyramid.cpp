/*
 * Compares the lowest, highest and lowest positive value that MinMaxPyramid reports for index
 * ranges with those from a plain scan. Each value goes into a vector, a PointBlocks and the
 * pyramid under the same index, and these must stay in step, because span() is handed the
 * PointBlocks along with the range. fullScan() then works out the expected ValueSpan from the
 * vector.
 */
#include "MinMaxPyramid.h"
#include "PointBlocks.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The range is half open, so begin == end gives an empty span. NaN and infinities are passed to
// add() like other values.
ValueSpan fullScan(const std::vector<double> &values, qint64 begin, qint64 end)
{
    ValueSpan span;
    for (qint64 i = begin; i < end; ++i)
        span.add(values[size_t(i)]);
    return span;
}

// Seventeen significant digits tell any two different doubles apart, so a mismatch in the last bit
// shows in the message.
QString text(const ValueSpan &s)
{
    return QStringLiteral("[%1, %2] lowest positive %3")
        .arg(s.lower, 0, 'g', 17)
        .arg(s.upper, 0, 'g', 17)
        .arg(s.lowestPositive, 0, 'g', 17);
}

// The bounds count only when both spans hold values; two empty spans match whatever their bounds
// contain.
bool same(const ValueSpan &a, const ValueSpan &b)
{
    return a.isEmpty() == b.isEmpty() &&
           (a.isEmpty() || (a.lower == b.lower && a.upper == b.upper)) &&
           a.lowestPositive == b.lowestPositive;
}

} // namespace

// The summary against a plain pass over the values: any stretch, any size, with gaps.
class TestMinMaxPyramid : public QObject
{
    Q_OBJECT
private slots:
    void spanMatchesFullScan_data();
    void spanMatchesFullScan();
    void clearStartsAgain();
};

void TestMinMaxPyramid::spanMatchesFullScan_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("values");

    // Sizes around a leaf (64), a level-1 entry (1,024), a level-2 entry (16,384) and a
    // storage block (65,536).
    for (int count : {0, 1, 63, 64, 65, 1023, 1025, 16384 + 7, 70000}) {
        // "noise" is plain values from 0 up to 1000, "gaps" mixes in NaN and infinities, and
        // "signs" brings zeros and negatives to test the lowest positive value.
        for (const char *values : {"noise", "gaps", "signs"})
            QTest::addRow("%d points, %s", count, values) << count << QString::fromLatin1(values);
    }
}

void TestMinMaxPyramid::spanMatchesFullScan()
{
    QFETCH(int, count);
    QFETCH(QString, values);

    // The seed depends only on the row, so a failure can be repeated: 64 points of "gaps" give 64
    // * 31 + 4 = 1988.
    QRandomGenerator random(quint32(count) * 31 + quint32(values.size()));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> plain;
    PointBlocks points;
    MinMaxPyramid pyramid;
    for (int i = 0; i < count; ++i) {
        double v = random.bounded(1000.0);
        if (values == QLatin1String("gaps")) {
            // Long gaps too, so that whole leaves hold no value.
            const bool gap = random.bounded(20) == 0 || (i / 200) % 7 == 3;
            // Half of the gaps are NaN and a quarter each is plus or minus infinity. The first
            // long gap covers indexes 600 to 799 and so all of the leaves 640 to 703 and 704 to
            // 767.
            v = gap ? (random.bounded(2) ? nan : (random.bounded(2) ? inf : -inf)) : v;
        } else if (values == QLatin1String("signs")) {
            v = random.bounded(3) == 0 ? 0.0 : v - 500.0;
        }
        plain.push_back(v);
        points.append(double(i), v);
        pyramid.append(v);
    }
    QCOMPARE(pyramid.count(), qint64(count));
    QVERIFY2(same(pyramid.total(), fullScan(plain, 0, count)), qPrintable(text(pyramid.total())));

    std::vector<std::pair<qint64, qint64>> ranges = {{0, count}, {0, 0}, {count, count}};
    // Small sizes are tested with every possible range; 65 points give 66 * 67 / 2 = 2,211 of
    // them.
    if (count <= 70) {
        for (qint64 b = 0; b <= count; ++b) {
            for (qint64 e = b; e <= count; ++e)
                ranges.emplace_back(b, e);
        }
    }
    // Raising the count to a random power from 0 up to 1 spreads the lengths over all magnitudes:
    // with 70,000 points, a power of 0.5 gives a length of 264.
    for (int k = 0; k < 3000 && count > 0; ++k) {
        // Short, middling and nearly whole stretches.
        const qint64 length = qint64(std::pow(double(count), random.generateDouble()));
        // bounded() excludes its argument, so the + 1 lets a range end on the last point and keeps
        // the argument above zero.
        const qint64 b = random.bounded(int(count - length + 1));
        ranges.emplace_back(b, b + length);
    }
    for (const auto &[b, e] : ranges) {
        const ValueSpan got = pyramid.span(b, e, points);
        const ValueSpan want = fullScan(plain, b, e);
        QVERIFY2(same(got, want), qPrintable(QStringLiteral("[%1, %2): %3, full scan %4")
                                                 .arg(b)
                                                 .arg(e)
                                                 .arg(text(got), text(want))));
    }
}

void TestMinMaxPyramid::clearStartsAgain()
{
    PointBlocks points;
    MinMaxPyramid pyramid;
    for (int i = 0; i < 5000; ++i) {
        points.append(i, i);
        pyramid.append(i);
    }
    points.clear();
    pyramid.clear();
    QCOMPARE(pyramid.count(), qint64(0));
    QVERIFY(pyramid.total().isEmpty());
    // The range reaches past the count, now zero, and must not bring up values from before
    // clear().
    QVERIFY(pyramid.span(0, 5000, points).isEmpty());
    // The new values are zero or negative, so anything left from the first filling would show up
    // as a positive value.
    for (int i = 0; i < 100; ++i) {
        points.append(i, -i);
        pyramid.append(-i);
    }
    const ValueSpan span = pyramid.span(0, 100, points);
    QCOMPARE(span.lower, -99.0);
    QCOMPARE(span.upper, 0.0);
    QVERIFY(!span.hasPositive());
}

QTEST_APPLESS_MAIN(TestMinMaxPyramid)
#include "tst_minmaxpyramid.moc"
