#pragma once

#include "PlotValueRange.h"
#include "PointRows.h"
#include "PointSeries.h"

#include <QSharedPointer>

#include <cstddef>

class DMMData;
class DataModel;
class QCPGraphData;
template<class T>
class QCPDataContainer;
using QCPGraphDataContainer = QCPDataContainer<QCPGraphData>;

// The chart points of one table model, kept ready as its rows arrive: showing a mode is
// then a matter of handing the chart this series, whatever the number of rows. Follows
// the model through its signals, so rows added by any road are plotted.
class ChartSeries
{
public:
    explicit ChartSeries(DataModel *model);
    ChartSeries(const ChartSeries &) = delete;
    ChartSeries &operator=(const ChartSeries &) = delete;

    DataModel *model() const { return m_model; }
    // In arrival order; the chart draws a few of them per pixel column.
    const PointSeries &points() const { return m_points; }
    // The values of every point, from the series' summary.
    PlotValueRange range() const;
    // The readings above the range, drawn at their limit with a marker of their own.
    QSharedPointer<QCPGraphDataContainer> overPoints() const { return m_over; }
    // PI and DAR: the resistance as the test runs, in megohms (the main value is the ratio,
    // which reads 0 until the end). Empty for the other modes.
    QSharedPointer<QCPGraphDataContainer> resistancePoints() const { return m_resistance; }

    // The model row of the point that arrived index-th, or -1.
    int rowAt(qint64 index) const { return int(m_rows.rowAt(index)); }
    // Heap bytes held for the points, their summary and their rows.
    std::size_t memoryBytes() const;

    // The point of a model row; non-finite values are gaps.
    void add(double key, double value, int row);
    void clear();
    // The instrument was away (lost, then back): the next reading is not joined to the
    // last one before it.
    void breakLine() { m_breakPending = true; }

private:
    void addRows(int first, int last);
    // Whether this record starts a test after another one: it is not joined to it.
    bool startsNewTest(const DMMData &record);

    DataModel *m_model;
    PointSeries m_points;
    PointRows m_rows;
    QSharedPointer<QCPGraphDataContainer> m_over;
    QSharedPointer<QCPGraphDataContainer> m_resistance;
    bool m_breakPending = false;
    bool m_lastTesting = false;
    int m_lastElapsed = 0;
};
