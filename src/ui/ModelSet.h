#pragma once

#include "DMMData.h"

#include <QList>
#include <QSharedPointer>
#include <QVector>

#include <memory>
#include <vector>

struct Column;
struct InsulationTest;
class ChartSeries;
class DataModel;
class RecordSource;

// The sixteen table models, one live and one stored per mode in DataMode order, the column
// descriptors each pair shares, and the chart series that follows each model.
class ModelSet
{
public:
    ModelSet();
    ~ModelSet();
    ModelSet(const ModelSet &) = delete;
    ModelSet &operator=(const ModelSet &) = delete;

    // Indexed by the DataMode value.
    const QList<DataModel *> &liveModels() const { return m_live; }
    const QList<DataModel *> &storedModels() const { return m_stored; }
    DataModel *live(DMMData::DataMode mode) const { return m_live.value(mode); }
    DataModel *stored(DMMData::DataMode mode) const { return m_stored.value(mode); }

    // Every model reads its keyed rows back from here.
    void setRecordSource(RecordSource *source);

    // The chart points of a model of this set, or null.
    ChartSeries *seriesOf(const DataModel *model) const;
    // The instrument was lost: no live line joins the readings before and after.
    void breakLiveLines();
    // Every model emptied, and with it its series.
    void clear();
    // The tests in the live readings of the four test modes, taken in the order they
    // arrived, so that a change of mode ends a test: what a test report is made of.
    QVector<InsulationTest> tests() const;

private:
    QList<QList<Column *>> m_columns;
    QList<DataModel *> m_live;
    QList<DataModel *> m_stored;
    std::vector<std::unique_ptr<ChartSeries>> m_series; // live models first, then stored
};
