#pragma once

#include "PlotValueRange.h"

#include <QSharedPointer>

#include <vector>

class DataModel;
class QCPGraphData;
template<class T>
class QCPDataContainer;
using QCPGraphDataContainer = QCPDataContainer<QCPGraphData>;

// The chart points of one table model, kept ready as its rows arrive: showing a mode is
// then a matter of handing the chart this container, whatever the number of rows. Follows
// the model through its signals, so rows added by any road are plotted.
class ChartSeries
{
public:
    explicit ChartSeries(DataModel *model);
    ChartSeries(const ChartSeries &) = delete;
    ChartSeries &operator=(const ChartSeries &) = delete;

    DataModel *model() const { return m_model; }
    QSharedPointer<QCPGraphDataContainer> points() const { return m_points; }
    const PlotValueRange &range() const { return m_range; }

    // The model row of the point at this index of the key-sorted points, or -1. The two
    // orders differ once the clock has stepped back.
    int rowAt(int index) const;

    // The point of a model row; NaN values are gaps.
    void add(double key, double value, int row);
    void clear();

private:
    void addRows(int first, int last);

    DataModel *m_model;
    QSharedPointer<QCPGraphDataContainer> m_points;
    // Parallel to m_points: the model row of each point.
    std::vector<int> m_rows;
    PlotValueRange m_range;
};
