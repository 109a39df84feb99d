/*
 * Exercises PointSeries, which takes points in arrival order, even when their keys step back, and
 * answers in key order. Most tests build a Fixture, which hands each point to the series and to a
 * plain vector, and let fill() generate repeatable data from a seed. Expected results come from
 * sorting or scanning that vector over the key intervals from ranges(); special cases are written
 * out by hand. Points with equal keys stay in arrival order, and nearest() returns an arrival
 * index, which leads from a key on the chart back to its reading.
 */
#include "PointSeries.h"

#include <QRandomGenerator>
#include <QtTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The arrival index is what tells points with equal keys apart.
struct Point
{
    double key;
    double value;
    qint64 index; // arrival
};

// A series and the same points kept plainly, for full scans.
struct Fixture
{
    PointSeries series;
    std::vector<Point> arrived;

    // Both containers get the same points in the same order, so a position in arrived is also the
    // series' index of that point.
    void append(double key, double value)
    {
        arrived.push_back({key, value, qint64(arrived.size())});
        series.append(key, value);
    }

    // Key order, equal keys by arrival: what a key-sorted container given the points one
    // by one holds.
    std::vector<Point> sorted() const
    {
        std::vector<Point> s = arrived;
        // The sort has to be stable: std::sort could swap points with equal keys and break the
        // comparison with the series.
        std::stable_sort(s.begin(), s.end(),
                         [](const Point &a, const Point &b) { return a.key < b.key; });
        return s;
    }

    // Both ends belong to the range, unlike the half-open index ranges used for sorting and
    // searching.
    ValueSpan scan(double lower, double upper) const
    {
        ValueSpan span;
        for (const Point &p : arrived) {
            if (p.key >= lower && p.key <= upper)
                span.add(p.value);
        }
        return span;
    }

    double lowestKey() const
    {
        // Every point is looked at, because after a step back the first arrival need not have the
        // lowest key.
        double k = Inf;
        for (const Point &p : arrived)
            k = std::min(k, p.key);
        return k;
    }
    double highestKey() const
    {
        double k = -Inf;
        for (const Point &p : arrived)
            k = std::max(k, p.key);
        return k;
    }
};

// Readings as the chart gets them: seconds since 1970 with milliseconds, several readings
// in one millisecond now and then, occasional spikes and gaps. "steps back": the wall
// clock goes back three times; "dump": stored records in no order at all.
void fill(Fixture &f, const QString &kind, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    double clock = 1.7e9;
    for (int i = 0; i < count; ++i) {
        if (kind == QLatin1String("dump")) {
            // Picks from count / 4 + 1 slots half a second apart, so keys repeat often: 500 points
            // share 126 slots.
            clock = 1.7e9 + random.bounded(count / 4 + 1) * 0.5;
        } else {
            // One reading in eight keeps the previous time; the others advance by 1 to 20 ms.
            clock += random.bounded(8) == 0 ? 0.0 : 0.001 * (1 + random.bounded(20));
            // Dividing by count / 4 + 1 gives exactly three steps back: with 3,000 points at 751,
            // 1,502 and 2,253, as the next multiple, 3,004, is past the end. Index 0 is left out
            // because its remainder is zero as well.
            if (kind == QLatin1String("steps back") && i > 0 && i % (count / 4 + 1) == 0)
                clock -= 0.002 * i * random.generateDouble();
        }
        // Summing steps of 0.001 gathers rounding errors; rounding to whole milliseconds makes
        // equal times equal doubles.
        const double key = std::round(clock * 1000) / 1000;
        double value = 100 + 50 * std::sin(i / 300.0) + random.bounded(5.0);
        // One roll in a thousand gives the spike, one gives -3, and rolls 2 to 11 give a gap:
        // infinity for 3, 6 and 9, NaN for the other seven.
        const int roll = random.bounded(1000);
        if (roll == 0)
            value = 1e6; // one reading far above the rest
        else if (roll == 1)
            value = -3;
        else if (roll < 12)
            value = roll % 3 ? NaN : Inf;
        f.append(key, value);
    }
}

bool sameValue(double a, double b)
{
    // NaN never equals itself, so two gaps need a check of their own.
    return a == b || (std::isnan(a) && std::isnan(b));
}

QString text(const ValueSpan &s)
{
    return QStringLiteral("[%1, %2] lowest positive %3")
        .arg(s.lower, 0, 'g', 17)
        .arg(s.upper, 0, 'g', 17)
        .arg(s.lowestPositive, 0, 'g', 17);
}

// The bounds are compared only if the spans hold values; the lowest positive value is compared in
// either case.
bool same(const ValueSpan &a, const ValueSpan &b)
{
    return a.isEmpty() == b.isEmpty() &&
           (a.isEmpty() || (a.lower == b.lower && a.upper == b.upper)) &&
           a.lowestPositive == b.lowestPositive;
}

// Key ranges at every zoom level, from the whole series to a few milliseconds, and some
// that fall between points or outside the series.
std::vector<std::pair<double, double>> ranges(const Fixture &f, quint32 seed, int n)
{
    QRandomGenerator random(seed);
    const double low = f.lowestKey();
    const double high = f.highestKey();
    // At least a millisecond, so that a series with a single key still gives ranges of some width.
    const double whole = std::max(high - low, 0.001);
    // The whole series, the whole with a margin, and one range entirely beyond either end.
    std::vector<std::pair<double, double>> out = {
        {low, high}, {low - 10, high + 10}, {high + 1, high + 2}, {low - 2, low - 1}};
    for (int k = 0; k < n; ++k) {
        // The exponent lies between -6 and 0, so widths from the whole down to a millionth of it
        // turn up equally often at each scale.
        const double width = whole * std::pow(10.0, -6 * random.generateDouble());
        // Starts lie between 5% of the width before the first key and 5% after the last one.
        const double lower = low - whole * 0.05 + random.generateDouble() * whole * 1.1;
        out.emplace_back(lower, lower + width);
    }
    if (!f.arrived.empty()) {
        // Bounds exactly on points.
        const std::vector<Point> s = f.sorted();
        for (int k = 0; k < n / 10; ++k) {
            const size_t a = size_t(random.bounded(int(s.size())));
            // At most 49 points further on and never past the last, so the range is not backwards;
            // it may have zero width when both bounds are the same key.
            const size_t b = std::min(s.size() - 1, a + size_t(random.bounded(50)));
            out.emplace_back(s[a].key, s[b].key);
        }
    }
    return out;
}

void addKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("in order, 3,000") << "in order" << 3000;
    QTest::newRow("in order, 150,000") << "in order" << 150000;
    QTest::newRow("steps back, 3,000") << "steps back" << 3000;
    QTest::newRow("steps back, 150,000") << "steps back" << 150000;
    QTest::newRow("dump, 500") << "dump" << 500;
}

} // namespace

// The chart's series: its value ranges against full scans, the points it gives for drawing
// against the points sorted by key, and the point the tracer marks against the chart
// library's own tracer.
class TestPointSeries : public QObject
{
    Q_OBJECT
private slots:
    void valueSpanMatchesFullScan_data();
    void valueSpanMatchesFullScan();
    void exactPointsBelowPixelCount_data();
    void exactPointsBelowPixelCount();
    void decimationKeepsColumnExtremes_data();
    void decimationKeepsColumnExtremes();
    void gapsAreNeverDrawnNorFitted();
    void nearestIsWhatTheTracerMarks_data();
    void nearestIsWhatTheTracerMarks();
    void keyAtRankMatchesSortedKeys_data();
    void keyAtRankMatchesSortedKeys();
    void clockSteppingBackKeepsArrival();
    void emptyAndSinglePoint();
    void nonFiniteKeyIsAGap();
};

void TestPointSeries::valueSpanMatchesFullScan_data()
{
    addKinds();
}

void TestPointSeries::valueSpanMatchesFullScan()
{
    QFETCH(QString, kind);
    QFETCH(int, count);

    Fixture f;
    fill(f, kind, count, quint32(count));
    QVERIFY2(same(f.series.valueSpan(), f.scan(-Inf, Inf)), qPrintable(text(f.series.valueSpan())));
    // Each of the three steps back that fill() makes begins a new run, which gives four.
    if (kind == QLatin1String("steps back"))
        QCOMPARE(f.series.runCount(), 4);

    // Every range costs a scan of all points, so the long series are tested with fewer.
    for (const auto &[lower, upper] : ranges(f, 7, count > 10000 ? 300 : 1000)) {
        const ValueSpan got = f.series.valueSpan(lower, upper);
        const ValueSpan want = f.scan(lower, upper);
        QVERIFY2(same(got, want), qPrintable(QStringLiteral("[%1, %2]: %3, full scan %4")
                                                 .arg(lower, 0, 'f', 3)
                                                 .arg(upper, 0, 'f', 3)
                                                 .arg(text(got), text(want))));
        qint64 n = 0;
        for (const Point &p : f.arrived)
            n += p.key >= lower && p.key <= upper;
        QCOMPARE(f.series.count(lower, upper), n);
    }
}

void TestPointSeries::exactPointsBelowPixelCount_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("in order") << "in order" << 2000;
    QTest::newRow("steps back") << "steps back" << 2000;
    QTest::newRow("dump") << "dump" << 500;
}

// With no more points in range than pixels, the drawn points are exactly the points of the
// range and the nearest one on either side, in key order.
void TestPointSeries::exactPointsBelowPixelCount()
{
    QFETCH(QString, kind);
    QFETCH(int, count);

    Fixture f;
    fill(f, kind, count, 11);
    const std::vector<Point> sorted = f.sorted();

    QVector<QCPGraphData> out;
    for (const auto &[lower, upper] : ranges(f, 3, 400)) {
        const qint64 inRange = f.series.count(lower, upper);
        // The count itself is the smallest pixel number for which nothing may be left out; 5,000
        // is more than the series holds.
        for (int pixels : {int(inRange), 5000}) {
            f.series.plotPoints(lower, upper, pixels, out);
            auto from = std::lower_bound(sorted.begin(), sorted.end(), lower,
                                         [](const Point &p, double k) { return p.key < k; });
            auto to = std::upper_bound(from, sorted.end(), upper,
                                       [](double k, const Point &p) { return k < p.key; });
            // One point beyond each border is included, so that the line runs on to the edge of
            // the view. At either end of the series there is no such neighbour.
            if (from != sorted.begin())
                --from;
            if (to != sorted.end())
                ++to;
            QCOMPARE(out.size(), int(to - from));
            for (int i = 0; i < out.size(); ++i, ++from) {
                // Infinities come out as NaN too, so the drawing sees only one kind of gap.
                const double want = std::isfinite(from->value) ? from->value : NaN;
                QVERIFY2(out[i].key == from->key && sameValue(out[i].value, want),
                         qPrintable(QStringLiteral("point %1 of [%2, %3]")
                                        .arg(i)
                                        .arg(lower, 0, 'f', 3)
                                        .arg(upper, 0, 'f', 3)));
            }
        }
    }
}

void TestPointSeries::decimationKeepsColumnExtremes_data()
{
    addKinds();
}

// Above the pixel count every column shows its lowest and highest value (a single spike
// among a hundred thousand readings stays visible), at most four points a column, in key
// order.
void TestPointSeries::decimationKeepsColumnExtremes()
{
    QFETCH(QString, kind);
    QFETCH(int, count);

    Fixture f;
    fill(f, kind, count, 5);
    const std::vector<Point> sorted = f.sorted();
    const bool oneRun = f.series.runCount() == 1;

    QVector<QCPGraphData> out;
    for (const auto &[lower, upper] : ranges(f, 9, 60)) {
        for (int pixels : {1, 7, 640}) {
            // With no more points than pixels nothing is thinned out; exactPointsBelowPixelCount()
            // covers that case.
            if (f.series.count(lower, upper) <= pixels)
                continue;
            f.series.plotPoints(lower, upper, pixels, out);
            const QString where = QStringLiteral("[%1, %2] on %3 px")
                                      .arg(lower, 0, 'f', 3)
                                      .arg(upper, 0, 'f', 3)
                                      .arg(pixels);
            // Four points a column and the neighbour beyond each border: 640 pixels allow 2,562
            // points.
            QVERIFY2(out.size() <= 4 * pixels + 2, qPrintable(where));
            // Comparing with < lets points with equal keys stand side by side.
            QVERIFY2(std::is_sorted(out.begin(), out.end(),
                                    [](const QCPGraphData &a, const QCPGraphData &b) {
                                        return a.key < b.key;
                                    }),
                     qPrintable(where));
            for (const QCPGraphData &d : out)
                QVERIFY2(std::isnan(d.value) || std::isfinite(d.value), qPrintable(where));

            // Only the value and a key interval are asked for, because several points may share an
            // extreme and any of them will do.
            auto drawn = [&](double from, double to, double value) {
                for (const QCPGraphData &d : out) {
                    if (d.key >= from && d.key <= to && d.value == value)
                        return true;
                }
                return false;
            };
            // The extremes of the whole range are checked for every kind of data, whether it forms
            // one run or several.
            const ValueSpan all = f.scan(lower, upper);
            if (!all.isEmpty()) {
                QVERIFY2(drawn(lower, upper, all.lower), qPrintable(where + " lowest"));
                QVERIFY2(drawn(lower, upper, all.upper), qPrintable(where + " highest"));
            }
            if (!oneRun)
                continue;
            // Column by column, with the column borders the drawing uses.
            const double width = (upper - lower) / pixels;
            // The iterator carries on from column to column, so all columns together take a single
            // pass over the points.
            auto it = std::lower_bound(sorted.begin(), sorted.end(), lower,
                                       [](const Point &p, double k) { return p.key < k; });
            for (int c = 0; c < pixels; ++c) {
                // The last column has no border of its own, because rounding in lower + pixels *
                // width could otherwise drop a point lying on upper. In a range of zero width
                // every point falls into that column.
                const double border = c + 1 == pixels ? Inf : lower + (c + 1) * width;
                ValueSpan column;
                // NaN marks that the column has no point yet; the first one sets both keys.
                double first = NaN, last = NaN;
                for (; it != sorted.end() && it->key <= upper && it->key < border; ++it) {
                    if (std::isnan(first))
                        first = it->key;
                    last = it->key;
                    column.add(it->value);
                }
                // A column without points, or with gaps only, has no extremes to look for.
                if (column.isEmpty())
                    continue;
                // The search is confined to the keys found in this column, so the same value
                // further away does not count.
                QVERIFY2(drawn(first, last, column.lower),
                         qPrintable(where + QStringLiteral(" column %1 lowest").arg(c)));
                QVERIFY2(drawn(first, last, column.upper),
                         qPrintable(where + QStringLiteral(" column %1 highest").arg(c)));
            }
        }
    }
}

void TestPointSeries::gapsAreNeverDrawnNorFitted()
{
    {
        Fixture f;
        const double values[] = {1, NaN, 3, Inf, 5, -Inf};
        for (int i = 0; i < 6; ++i)
            f.append(i, values[i]);
        QVector<QCPGraphData> out;
        f.series.plotPoints(0, 5, 100, out);
        QCOMPARE(out.size(), 6);
        // Both infinities are drawn as breaks, just like NaN, and each keeps its place among the
        // points.
        const double drawn[] = {1, NaN, 3, NaN, 5, NaN};
        for (int i = 0; i < 6; ++i)
            QVERIFY2(sameValue(out[i].value, drawn[i]), qPrintable(QString::number(i)));
        QCOMPARE(f.series.valueSpan().lower, 1.0);
        QCOMPARE(f.series.valueSpan().upper, 5.0);
        QCOMPARE(f.series.value(3), Inf); // kept as it came
    }
    {
        // A long gap in a decimated range: its columns draw a break, no value.
        Fixture f;
        for (int i = 0; i < 100000; ++i)
            f.append(i, i >= 40000 && i < 60000 ? NaN : 10 + i % 7);
        QVector<QCPGraphData> out;
        // 100,000 keys on 100 pixels make 1,000 a column, so the gap from 40,000 to 59,999 fills
        // columns 40 to 59 exactly.
        f.series.plotPoints(0, 100000, 100, out);
        int breaks = 0;
        for (const QCPGraphData &d : out) {
            const bool inGap = d.key >= 40000 && d.key < 60000;
            // Checks both directions: no value inside the gap and no break outside it.
            QVERIFY2(inGap == std::isnan(d.value), qPrintable(QString::number(d.key)));
            breaks += inGap;
        }
        // One break for each of the 20 columns in the gap.
        QCOMPARE(breaks, 20);
        QCOMPARE(f.series.valueSpan(40000, 59999).isEmpty(), true);
        // The range reaches readings on both sides of the gap, whose values run from 10 to 10 + 6.
        QCOMPARE(f.series.valueSpan(39000, 61000).upper, 16.0);
    }
    {
        Fixture f;
        for (double v : {NaN, -Inf, NaN})
            f.append(f.arrived.size(), v);
        QVERIFY(f.series.valueSpan().isEmpty());
        QVERIFY(!f.series.valueSpan().hasPositive());
    }
}

void TestPointSeries::nearestIsWhatTheTracerMarks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("in order") << "in order" << 400;
    QTest::newRow("steps back") << "steps back" << 400;
    QTest::newRow("dump") << "dump" << 400;
    QTest::newRow("one point") << "in order" << 1;
    QTest::newRow("two points") << "in order" << 2;
}

// The chart library's tracer on a graph that holds every point in key order snaps to one
// of them; nearest() must name that same point, also where several share a key.
void TestPointSeries::nearestIsWhatTheTracerMarks()
{
    QFETCH(QString, kind);
    QFETCH(int, count);

    Fixture f;
    fill(f, kind, count, 21);
    QCustomPlot plot;
    QCPGraph *graph = plot.addGraph();
    const std::vector<Point> sorted = f.sorted();
    QVector<QCPGraphData> all;
    for (const Point &p : sorted)
        all.append(QCPGraphData(p.key, double(p.index))); // the value names the point
    // The flag says that the data is already sorted, so the library takes over the order of equal
    // keys as given.
    graph->data()->set(all, true);
    auto *tracer = new QCPItemTracer(&plot);
    // The tracer snaps to a point of the graph only while it does not interpolate between two.
    tracer->setInterpolating(false);
    tracer->setGraph(graph);

    std::vector<double> keys;
    for (size_t i = 0; i < sorted.size(); ++i) {
        keys.push_back(sorted[i].key);
        // Half way between two points is where the choice of the nearer one is most delicate.
        if (i + 1 < sorted.size())
            keys.push_back((sorted[i].key + sorted[i + 1].key) / 2); // half way
    }
    for (const auto &[lower, upper] : ranges(f, 4, 200))
        keys.push_back(lower);

    for (double key : keys) {
        tracer->setGraphKey(key);
        // Nothing is replotted here, so the tracer has to be told to work out its position.
        tracer->updatePosition();
        const qint64 index = f.series.nearest(key);
        QVERIFY2(index >= 0 && index < f.series.size(), qPrintable(QString::number(key, 'f', 4)));
        QCOMPARE(f.series.key(index), tracer->position->key());
        // The key alone would not settle which of several points with the same key was chosen; the
        // value carries the arrival index.
        QCOMPARE(double(index), tracer->position->value());
    }
    // No point is nearest to NaN, even in a series that holds points.
    QCOMPARE(f.series.nearest(NaN), qint64(-1));
}

void TestPointSeries::keyAtRankMatchesSortedKeys_data()
{
    addKinds();
}

void TestPointSeries::keyAtRankMatchesSortedKeys()
{
    QFETCH(QString, kind);
    QFETCH(int, count);

    Fixture f;
    fill(f, kind, count, 17);
    const std::vector<Point> sorted = f.sorted();
    // Ranks at both ends and in the middle, joined by 40 random ones below.
    std::vector<qint64> ranks = {0, 1, count - 100, count - 2, count - 1, count / 2};
    QRandomGenerator random(3);
    for (int k = 0; k < 40; ++k)
        ranks.push_back(random.bounded(count));
    for (qint64 rank : ranks) {
        // A count below 100 would make count - 100 negative, which is no rank.
        if (rank < 0)
            continue;
        QCOMPARE(f.series.keyAtRank(rank), sorted[size_t(rank)].key);
    }
    double lower = 0, upper = 0;
    QVERIFY(f.series.keyRange(lower, upper));
    QCOMPARE(lower, sorted.front().key);
    QCOMPARE(upper, sorted.back().key);
}

// The wall clock goes back: the points are drawn in key order, but each still names the
// reading (the table row) it came from.
void TestPointSeries::clockSteppingBackKeepsArrival()
{
    Fixture f;
    // The fourth key, 5, is below the 12 before it and starts the second run. The key 11 occurs in
    // both runs.
    const double keys[] = {10, 11, 12, 5, 6, 11};
    for (int i = 0; i < 6; ++i)
        f.append(keys[i], 100 + i);
    QCOMPARE(f.series.runCount(), 2);

    QVector<QCPGraphData> out;
    f.series.plotPoints(0, 20, 1000, out);
    const double values[] = {103, 104, 100, 101, 105, 102}; // arrival order inside a key
    QCOMPARE(out.size(), 6);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(out[i].value, values[i]);

    QCOMPARE(f.series.nearest(5.9), qint64(4));
    // Two points have the key 11. Asking for 11 itself gives the earlier arrival, while 11.4,
    // coming from above, gives the later one.
    QCOMPARE(f.series.nearest(11), qint64(1));
    QCOMPARE(f.series.nearest(11.4), qint64(5));
    QCOMPARE(f.series.nearest(4), qint64(3));
    // Ranks count across both runs: the keys in order are 5, 6, 10, 11, 11, 12, so rank 1 is 6 and
    // rank 4 is 11.
    QCOMPARE(f.series.keyAtRank(1), 6.0);
    QCOMPARE(f.series.keyAtRank(4), 11.0);
    QCOMPARE(f.series.valueSpan(5, 6).upper, 104.0);
    // The two points with the key 11, one from each run.
    QCOMPARE(f.series.count(10.5, 11.5), qint64(2));
}

void TestPointSeries::emptyAndSinglePoint()
{
    PointSeries series;
    // Starts with a point in it, so that plotPoints() is seen to empty the output rather than
    // leave it alone.
    QVector<QCPGraphData> out{QCPGraphData(1, 1)};
    double lower = 0, upper = 0;
    // The second round repeats every check on the series after clear(), which must behave like a
    // new one.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(series.isEmpty());
        QCOMPARE(series.runCount(), 0);
        QVERIFY(series.valueSpan().isEmpty());
        QVERIFY(series.valueSpan(-Inf, Inf).isEmpty());
        QCOMPARE(series.count(-Inf, Inf), qint64(0));
        QVERIFY(!series.keyRange(lower, upper));
        QCOMPARE(series.nearest(0), qint64(-1));
        QVERIFY(std::isnan(series.keyAtRank(0)));
        series.plotPoints(-1e12, 1e12, 100, out);
        QVERIFY(out.isEmpty());

        series.append(50, 7);
        QCOMPARE(series.size(), qint64(1));
        // With a single point, that point is the nearest however far away the key lies.
        QCOMPARE(series.nearest(-1e9), qint64(0));
        QCOMPARE(series.nearest(1e9), qint64(0));
        QCOMPARE(series.keyAtRank(0), 50.0);
        QVERIFY(series.keyRange(lower, upper));
        QCOMPARE(lower, 50.0);
        QCOMPARE(upper, 50.0);
        QCOMPARE(series.valueSpan(50, 50).lower, 7.0);
        QVERIFY(series.valueSpan(51, 60).isEmpty());
        // In the range, at its border, beside it (the line still leaves the view), and a
        // range of zero width or backwards.
        struct Case
        {
            double lower, upper;
            int pixels;
            int drawn;
        };
        // A range beside the point still gives the point as its neighbour, and zero pixels do not
        // suppress it. Only the backwards range and the NaN bound draw nothing.
        const Case cases[] = {{0, 100, 10, 1}, {50, 50, 1, 1},  {50, 60, 0, 1},  {60, 70, 10, 1},
                              {10, 20, 10, 1}, {70, 60, 10, 0}, {NaN, 60, 10, 0}};
        for (const Case &c : cases) {
            series.plotPoints(c.lower, c.upper, c.pixels, out);
            QCOMPARE(out.size(), c.drawn);
            if (c.drawn)
                QCOMPARE(out[0].value, 7.0);
        }
        // Once cleared, the next point starts afresh, whatever its key.
        series.clear();
    }
    // The last key before clear() was 50, so 10 would start a second run if that key were still
    // remembered.
    series.append(10, 1);
    QCOMPARE(series.runCount(), 1);
}

// A point with an unusable key is stored all the same, so that arrival indexes stay in step with
// the readings. It takes the key before it, here 3, or 0 when it comes first, and its value
// becomes NaN. The values 1 and 3 therefore drop out, which leaves a span of 2 to 4, and the
// borrowed keys start no new run.
void TestPointSeries::nonFiniteKeyIsAGap()
{
    PointSeries series;
    series.append(NaN, 1);
    series.append(3, 2);
    series.append(Inf, 3);
    series.append(4, 4);
    QCOMPARE(series.size(), qint64(4));
    QCOMPARE(series.runCount(), 1);
    QCOMPARE(series.key(0), 0.0);
    QCOMPARE(series.key(2), 3.0);
    QVERIFY(std::isnan(series.value(2)));
    QCOMPARE(series.valueSpan().lower, 2.0);
    QCOMPARE(series.valueSpan().upper, 4.0);
}

// QCustomPlot is a widget, so this test needs a full QApplication.
QTEST_MAIN(TestPointSeries)
#include "tst_pointseries.moc"
