/*
 * Stores points as they arrive and answers questions about them in key order. append hands each
 * point to both the blocks and the summary, which must stay in step because they are asked with
 * the same indices, and notes a run start where the key falls. The queries visit the runs in turn,
 * bisect each for its part of the asked range and combine the results, using Ref to settle order
 * between runs. plotPoints either copies the points it finds or thins them through one Column per
 * pixel, which appendColumn turns into at most four drawn points.
 */
#include "PointSeries.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The chart library breaks the line at a NaN; an infinite value it would try to draw.
double drawn(double value)
{
    return std::isfinite(value) ? value : NaN;
}

// A column shows its exact points up to this many, else first, lowest, highest and last.
constexpr qint64 ColumnPoints = 4;

} // namespace

// A point's place in key order: by key, equal keys by arrival.
struct PointSeries::Ref
{
    double key = 0;
    qint64 index = -1;

    bool isValid() const { return index >= 0; }
    bool before(const Ref &other) const
    {
        return key < other.key || (key == other.key && index < other.index);
    }
};

// What one pixel column gathers from the runs that reach into it.
struct PointSeries::Column
{
    qint64 count = 0;
    Ref first;
    Ref last;
    ValueSpan span;
    Ref few[ColumnPoints]; // valid while count <= ColumnPoints

    void addPoint(const Ref &point, double value)
    {
        if (count < ColumnPoints)
            few[count] = point;
        ++count;
        take(point, point);
        span.add(value);
    }

    // few is left alone here, so a stretch must hold more than ColumnPoints points: that lifts
    // count past the limit up to which few is read.
    void addStretch(const Ref &from, const Ref &to, qint64 points, const ValueSpan &values)
    {
        count += points;
        take(from, to);
        span.merge(values);
    }

    // Runs reach a column in arrival order, not key order, so a later run may replace either end.
    // from must not come after to.
    void take(const Ref &from, const Ref &to)
    {
        if (!first.isValid() || from.before(first))
            first = from;
        if (!last.isValid() || last.before(to))
            last = to;
    }
};

PointSeries::PointSeries() = default;
PointSeries::~PointSeries() = default;

void PointSeries::append(double key, double value)
{
    // A NaN key compares false with everything, so it would slip into a run and spoil the
    // ascending order the bisections rest on. Repeating the last key keeps the run sorted.
    if (!std::isfinite(key)) {
        key = isEmpty() ? 0.0 : m_lastKey;
        value = NaN;
    }
    if (isEmpty()) {
        m_runStarts.push_back(0);
        m_lowestKey = m_highestKey = key;
    } else if (key < m_lastKey) {
        // size() is still the index of the point about to be stored, so this has to come before
        // m_points.append. Keys 5, 6, 4 give run starts 0 and 2; an equal key stays in its run.
        m_runStarts.push_back(size());
    }
    m_lowestKey = std::min(m_lowestKey, key);
    m_highestKey = std::max(m_highestKey, key);
    m_lastKey = key;
    m_points.append(key, value);
    m_summary.append(value);
}

void PointSeries::clear()
{
    m_points.clear();
    m_summary.clear();
    // The run starts must go with the points: the queries read the key at the start of every run
    // they find here.
    m_runStarts.clear();
    m_runStarts.shrink_to_fit();
    m_lastKey = m_lowestKey = m_highestKey = 0;
}

qint64 PointSeries::runEnd(int run) const
{
    // The last run has no stored end: it reaches to size() and grows with each append. Starts 0
    // and 2 with three points give ends 2 and 3.
    return size_t(run) + 1 < m_runStarts.size() ? m_runStarts[size_t(run) + 1] : size();
}

ValueSpan PointSeries::valueSpan(double lower, double upper) const
{
    ValueSpan span;
    // Written as a negation so that a NaN bound is refused along with a reversed range.
    if (!(lower <= upper))
        return span;
    for (int run = 0; run < runCount(); ++run) {
        const qint64 begin = runBegin(run);
        const qint64 end = runEnd(run);
        // A run holds at least one point, so both its end keys can be read. Comparing them first
        // spares a run outside the range the two bisections.
        if (m_points.key(end - 1) < lower || m_points.key(begin) > upper)
            continue;
        const qint64 from = m_points.lowerBound(begin, end, lower);
        span.merge(m_summary.span(from, m_points.upperBound(from, end, upper), m_points));
    }
    return span;
}

qint64 PointSeries::count(double lower, double upper) const
{
    qint64 n = 0;
    if (!(lower <= upper))
        return n;
    for (int run = 0; run < runCount(); ++run) {
        const qint64 begin = runBegin(run);
        const qint64 end = runEnd(run);
        // A run outside the range needs no check here: both bounds then fall on the same index and
        // it adds 0.
        const qint64 from = m_points.lowerBound(begin, end, lower);
        n += m_points.upperBound(from, end, upper) - from;
    }
    return n;
}

bool PointSeries::keyRange(double &lower, double &upper) const
{
    if (isEmpty())
        return false;
    lower = m_lowestKey;
    upper = m_highestKey;
    return true;
}

double PointSeries::keyAtRank(qint64 rank) const
{
    if (isEmpty())
        return NaN;
    rank = qBound<qint64>(0, rank, size() - 1);
    if (runCount() == 1)
        return m_points.key(rank);

    // The wanted key is among the rank + 1 lowest of its run, and among the size() - rank
    // highest: gather the shorter side from every run and pick.
    const qint64 fromEnd = size() - rank;
    const bool low = rank + 1 <= fromEnd;
    const qint64 take = low ? rank + 1 : fromEnd;
    std::vector<double> keys;
    for (int run = 0; run < runCount(); ++run) {
        const qint64 begin = runBegin(run);
        const qint64 end = runEnd(run);
        const qint64 n = std::min(take, end - begin);
        // A run is ascending, so its n lowest keys stand at its front and its n highest at its
        // back.
        for (qint64 i = low ? begin : end - n, stop = low ? begin + n : end; i < stop; ++i)
            keys.push_back(m_points.key(i));
    }
    // Runs 1, 5, 9 and 2, 3 with rank 3 give fromEnd 2, so the two highest of each are gathered:
    // 5, 9, 2, 3. The wanted key is second from the top, at sorted position 4 - 2 = 2, which is 5.
    const auto nth = keys.begin() + (low ? rank : qint64(keys.size()) - fromEnd);
    std::nth_element(keys.begin(), nth, keys.end());
    return *nth;
}

qint64 PointSeries::nearest(double key) const
{
    if (isEmpty() || std::isnan(key))
        return -1;

    Ref first;
    Ref last;
    Ref previous;
    Ref next;
    for (int run = 0; run < runCount(); ++run) {
        const qint64 begin = runBegin(run);
        const qint64 end = runEnd(run);
        const Ref runFirst{m_points.key(begin), begin};
        const Ref runLast{m_points.key(end - 1), end - 1};
        if (!first.isValid() || runFirst.before(first))
            first = runFirst;
        if (!last.isValid() || last.before(runLast))
            last = runLast;
        const qint64 i = m_points.lowerBound(begin, end, key);
        // lowerBound splits the run at key: the point before i lies below key, the one at i does
        // not. Index -1 marks a side this run lacks, and the 0.0 beside it is never compared.
        const Ref below{i > begin ? m_points.key(i - 1) : 0.0, i > begin ? i - 1 : -1};
        const Ref above{i < end ? m_points.key(i) : 0.0, i < end ? i : -1};
        if (below.isValid() && (!previous.isValid() || previous.before(below)))
            previous = below;
        if (above.isValid() && (!next.isValid() || above.before(next)))
            next = above;
    }
    if (key <= first.key)
        return first.index;
    if (key >= last.key)
        return last.index;
    // Past the two checks above, key lies strictly between the lowest and highest keys, so both
    // neighbours are valid. Between keys 2 and 4, a key of 3 is not below the mean and goes to the
    // next point.
    return key < (previous.key + next.key) * 0.5 ? previous.index : next.index;
}

void PointSeries::appendDrawn(const Ref &point, QVector<QCPGraphData> &out) const
{
    out.append(QCPGraphData(point.key, drawn(m_points.value(point.index))));
}

void PointSeries::appendColumn(const Column &column, QVector<QCPGraphData> &out) const
{
    if (column.count == 0)
        return;
    if (column.count <= ColumnPoints) {
        // Runs met in any order may have left them unsorted; there are at most four.
        Ref few[ColumnPoints];
        const int n = int(column.count);
        for (int i = 0; i < n; ++i) {
            int j = i;
            for (; j > 0 && column.few[i].before(few[j - 1]); --j)
                few[j] = few[j - 1];
            few[j] = column.few[i];
        }
        for (int i = 0; i < n; ++i)
            appendDrawn(few[i], out);
        return;
    }
    if (column.span.isEmpty()) {
        out.append(QCPGraphData(column.first.key, NaN));
        return;
    }
    // First and last keep the line joined to the neighbouring columns; lowest and highest
    // sit between them, in the order that keeps the stroke short.
    const double firstValue = drawn(m_points.value(column.first.index));
    const double lastValue = drawn(m_points.value(column.last.index));
    const double middle = column.first.key + (column.last.key - column.first.key) / 2;
    // With first 8, last 2, lowest 1 and highest 9 the stroke goes 8, 9, 1, 2 and travels 10; the
    // other order would travel 22. A gap at either end compares false and counts as rising.
    const bool falling = firstValue > lastValue;
    out.append(QCPGraphData(column.first.key, firstValue));
    out.append(QCPGraphData(middle, falling ? column.span.upper : column.span.lower));
    out.append(QCPGraphData(middle, falling ? column.span.lower : column.span.upper));
    out.append(QCPGraphData(column.last.key, lastValue));
}

void PointSeries::plotPoints(double lower, double upper, int pixels,
                             QVector<QCPGraphData> &out) const
{
    out.clear();
    if (isEmpty() || !(lower <= upper))
        return;
    pixels = std::max(pixels, 1);

    // Each run's stretch inside the range, and the nearest point outside on either side.
    struct Stretch
    {
        qint64 begin;
        qint64 end;
    };
    std::vector<Stretch> stretches;
    qint64 inRange = 0;
    Ref before;
    Ref after;
    auto takeBefore = [&](const Ref &point) {
        if (!before.isValid() || before.before(point))
            before = point;
    };
    auto takeAfter = [&](const Ref &point) {
        if (!after.isValid() || point.before(after))
            after = point;
    };
    for (int run = 0; run < runCount(); ++run) {
        const qint64 begin = runBegin(run);
        const qint64 end = runEnd(run);
        // A run wholly to one side of the range draws nothing inside it, yet its end point may
        // still be the nearest one outside.
        if (m_points.key(end - 1) < lower) {
            takeBefore({m_points.key(end - 1), end - 1});
            continue;
        }
        if (m_points.key(begin) > upper) {
            takeAfter({m_points.key(begin), begin});
            continue;
        }
        const qint64 from = m_points.lowerBound(begin, end, lower);
        const qint64 to = m_points.upperBound(from, end, upper);
        if (from > begin)
            takeBefore({m_points.key(from - 1), from - 1});
        if (to < end)
            takeAfter({m_points.key(to), to});
        if (to > from) {
            stretches.push_back({from, to});
            inRange += to - from;
        }
    }

    out.reserve(int(std::min<qint64>(inRange, ColumnPoints * pixels)) + 2);
    if (before.isValid())
        appendDrawn(before, out);
    if (inRange <= pixels) {
        // A single run is already in key order and can be copied straight out; several have to be
        // sorted together.
        if (stretches.size() == 1) {
            for (qint64 i = stretches.front().begin; i < stretches.front().end; ++i)
                appendDrawn({m_points.key(i), i}, out);
        } else if (!stretches.empty()) {
            std::vector<Ref> points;
            points.reserve(size_t(inRange));
            for (const Stretch &s : stretches) {
                for (qint64 i = s.begin; i < s.end; ++i)
                    points.push_back({m_points.key(i), i});
            }
            std::sort(points.begin(), points.end(),
                      [](const Ref &a, const Ref &b) { return a.before(b); });
            for (const Ref &point : points)
                appendDrawn(point, out);
        }
    } else {
        const double width = (upper - lower) / pixels;
        // For a range of 0 to 100 on 10 pixels, key 35 falls in column 3. Key 100 would give 10,
        // so the clamp puts it in the last column, 9. A range of zero width goes to column 0.
        auto columnOf = [&](double key) {
            if (!(width > 0))
                return 0;
            return int(std::clamp((key - lower) / width, 0.0, double(pixels - 1)));
        };
        std::vector<Column> columns(static_cast<size_t>(pixels));
        for (const Stretch &s : stretches) {
            // With no more points than columns, placing them one by one takes fewer steps than
            // finding a border for every column.
            if (s.end - s.begin <= pixels) {
                for (qint64 i = s.begin; i < s.end; ++i) {
                    const double key = m_points.key(i);
                    columns[size_t(columnOf(key))].addPoint({key, i}, m_points.value(i));
                }
                continue;
            }
            qint64 from = s.begin;
            const double lastKey = m_points.key(s.end - 1);
            for (int c = 0; c < pixels && from < s.end; ++c) {
                // The last column takes all that is left, so a rounded border cannot drop points
                // at the end. At zero width the first column takes the whole stretch, matching
                // columnOf.
                qint64 to = s.end;
                if (c + 1 < pixels && width > 0) {
                    // Readings come at a fairly steady rate: guess the border by the keys.
                    const double border = lower + (c + 1) * width;
                    const double firstKey = m_points.key(from);
                    const double share =
                        lastKey > firstKey ? (border - firstKey) / (lastKey - firstKey) : 0.0;
                    // Keys 0 to 100 over 1001 points and a border at 10 give share 0.1 and a guess
                    // 100 points on. A pause in the readings can put the border before firstKey,
                    // and it can also lie past lastKey; the clamp keeps the guess inside the
                    // stretch.
                    const qint64 guess =
                        from + qint64(std::clamp(share, 0.0, 1.0) * double(s.end - 1 - from));
                    to = m_points.lowerBoundNear(from, s.end, guess, border);
                }
                Column &column = columns[size_t(c)];
                // When no key falls in this column, to equals from and nothing is added. A longer
                // stretch takes its extremes from the summary instead of reading every value.
                if (to - from <= ColumnPoints) {
                    for (qint64 i = from; i < to; ++i)
                        column.addPoint({m_points.key(i), i}, m_points.value(i));
                } else {
                    column.addStretch({m_points.key(from), from}, {m_points.key(to - 1), to - 1},
                                      to - from, m_summary.span(from, to, m_points));
                }
                from = to;
            }
        }
        for (const Column &column : columns)
            appendColumn(column, out);
    }
    if (after.isValid())
        appendDrawn(after, out);

    // Runs placed through different paths may disagree about a key on a column border.
    const auto byKey = [](const QCPGraphData &a, const QCPGraphData &b) { return a.key < b.key; };
    // The lowest and highest of a column share one key, so the sort must be stable to keep them in
    // the order appendColumn chose.
    if (stretches.size() > 1 && !std::is_sorted(out.begin(), out.end(), byKey))
        std::stable_sort(out.begin(), out.end(), byKey);
}

std::size_t PointSeries::memoryBytes() const
{
    return m_points.memoryBytes() + m_summary.memoryBytes() +
           m_runStarts.capacity() * sizeof(qint64);
}
