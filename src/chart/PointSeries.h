#pragma once

#include "MinMaxPyramid.h"
#include "PointBlocks.h"
#include "ValueSpan.h"

#include <QVector>
#include <QtGlobal>

#include <cstddef>
#include <vector>

class QCPGraphData;

// The points of one chart series, held compactly in arrival order with a min/max summary,
// so that a redraw reads a few points per pixel column instead of every point.
//
// Index means arrival index everywhere: point i is the i-th appended, which is also the
// row of the table that plotted it. Keys normally arrive in ascending order. A key below
// its predecessor (the wall clock stepped back, a stored record older than the one before)
// starts a new run; each run is ascending, and everything the series reports in key order
// merges the runs, equal keys in arrival order. The usual series is one run; queries cost
// a little more for each further run that reaches into the asked range.
//
// Non-finite values are gaps: they are kept (so indices stay rows) but never drawn as a
// value and never count for a value range. A non-finite key is taken as the key of the
// point before (0 for the first) and its point becomes a gap.
class PointSeries
{
public:
    PointSeries();
    ~PointSeries();
    PointSeries(const PointSeries &) = delete;
    PointSeries &operator=(const PointSeries &) = delete;

    void append(double key, double value);
    void clear();

    qint64 size() const { return m_points.size(); }
    bool isEmpty() const { return m_points.size() == 0; }
    double key(qint64 index) const { return m_points.key(index); }
    double value(qint64 index) const { return m_points.value(index); }
    int runCount() const { return int(m_runStarts.size()); }

    // The values of every point (constant time) or of the points with keys in
    // [lower, upper] (logarithmic in the points of the range).
    const ValueSpan &valueSpan() const { return m_summary.total(); }
    ValueSpan valueSpan(double lower, double upper) const;

    // Points with keys in [lower, upper].
    qint64 count(double lower, double upper) const;

    // Smallest and largest key; false when empty.
    bool keyRange(double &lower, double &upper) const;

    // The key of the point at position rank in key order (0: the oldest).
    double keyAtRank(qint64 rank) const;

    // The index of the point a tracer at key snaps to: the nearest by key, an exact half
    // way going to the later one; before the first or after the last point, that point.
    // -1 when the series is empty or key is NaN.
    qint64 nearest(double key) const;

    // The points to draw for the key range [lower, upper] on pixels columns, in key order,
    // with the nearest point outside on either side so that the line leaves the view. When
    // the range holds at most pixels points they are the exact points; otherwise each
    // column gets its first, lowest, highest and last value (its exact points when it holds
    // four or fewer). A gap is drawn as a NaN value; a column of gaps only gives one.
    void plotPoints(double lower, double upper, int pixels, QVector<QCPGraphData> &out) const;

    // Heap bytes held for the points and their summary.
    std::size_t memoryBytes() const;

private:
    struct Ref;
    struct Column;

    qint64 runBegin(int run) const { return m_runStarts[size_t(run)]; }
    qint64 runEnd(int run) const;
    void appendDrawn(const Ref &point, QVector<QCPGraphData> &out) const;
    void appendColumn(const Column &column, QVector<QCPGraphData> &out) const;

    PointBlocks m_points;
    MinMaxPyramid m_summary;
    // First index of every run; the first run starts at 0.
    std::vector<qint64> m_runStarts;
    double m_lastKey = 0;
    double m_lowestKey = 0;
    double m_highestKey = 0;
};
