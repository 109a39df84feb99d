#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The table row of each point of a series, by arrival index. Rows and points go in step
// except where a point has no row of its own (the break before a new test) or a row has no
// point; only the places where row minus index changes are kept, and those that repeat
// alike (a test every few rows) as one run, so a series costs nothing per point here.
class PointRows
{
public:
    // The row of the next point.
    void append(qint64 row);
    void clear();

    qint64 size() const { return m_size; }
    // The row of point index, or -1 outside the points.
    qint64 rowAt(qint64 index) const;

    // Heap bytes held.
    std::size_t memoryBytes() const { return m_runs.capacity() * sizeof(Run); }

private:
    // From point index on, row minus index is offset; the k-th change of the run (k below
    // count) comes indexStep * k points later and adds offsetStep * k.
    struct Run
    {
        qint64 index;
        qint64 offset;
        qint64 count;
        qint32 indexStep;
        qint32 offsetStep;
    };

    void change(qint64 index, qint64 offset);

    std::vector<Run> m_runs;
    qint64 m_size = 0;
    qint64 m_offset = 0;
};
