#include "ModelSet.h"

#include <algorithm>

#include "ChartSeries.h"
#include "DataModelCAP.h"
#include "DataModelCOMP.h"
#include "DataModelDAR.h"
#include "DataModelIR.h"
#include "DataModelPI.h"
#include "DataModelRES.h"
#include "DataModelStoredCAP.h"
#include "DataModelStoredCOMP.h"
#include "DataModelStoredDAR.h"
#include "DataModelStoredIR.h"
#include "DataModelStoredPI.h"
#include "DataModelStoredRES.h"
#include "DataModelStoredTime.h"
#include "DataModelStoredVOLT.h"
#include "DataModelTime.h"
#include "DataModelVOLT.h"

namespace {

constexpr DMMData::DataMode AllModes[] = {
    DMMData::dmIR, DMMData::dmTime, DMMData::dmPI, DMMData::dmDAR,
    DMMData::dmCOMP, DMMData::dmCAP, DMMData::dmVOLT, DMMData::dmRES,
};

DataModel *createLiveModel(DMMData::DataMode mode, const QList<Column *> &columns)
{
    switch (mode) {
    case DMMData::dmIR: return new DataModelIR(columns);
    case DMMData::dmTime: return new DataModelTime(columns);
    case DMMData::dmPI: return new DataModelPI(columns);
    case DMMData::dmDAR: return new DataModelDAR(columns);
    case DMMData::dmCOMP: return new DataModelCOMP(columns);
    case DMMData::dmCAP: return new DataModelCAP(columns);
    case DMMData::dmVOLT: return new DataModelVOLT(columns);
    case DMMData::dmRES: return new DataModelRES(columns);
    }
    return nullptr;
}

DataModel *createStoredModel(DMMData::DataMode mode, const QList<Column *> &columns)
{
    switch (mode) {
    case DMMData::dmIR: return new DataModelStoredIR(columns);
    case DMMData::dmTime: return new DataModelStoredTime(columns);
    case DMMData::dmPI: return new DataModelStoredPI(columns);
    case DMMData::dmDAR: return new DataModelStoredDAR(columns);
    case DMMData::dmCOMP: return new DataModelStoredCOMP(columns);
    case DMMData::dmCAP: return new DataModelStoredCAP(columns);
    case DMMData::dmVOLT: return new DataModelStoredVOLT(columns);
    case DMMData::dmRES: return new DataModelStoredRES(columns);
    }
    return nullptr;
}

} // namespace

ModelSet::ModelSet()
{
    for (DMMData::DataMode mode : AllModes) {
        const QList<Column *> columns = DataModel::createColumns(mode);
        m_columns.append(columns);
        m_live.append(createLiveModel(mode, columns));
        m_stored.append(createStoredModel(mode, columns));
    }
    for (DataModel *model : qAsConst(m_live))
        m_series.push_back(std::make_unique<ChartSeries>(model));
    for (DataModel *model : qAsConst(m_stored))
        m_series.push_back(std::make_unique<ChartSeries>(model));
}

ModelSet::~ModelSet()
{
    // The models first: their signals reach the series.
    qDeleteAll(m_live);
    qDeleteAll(m_stored);
    m_series.clear();
    for (const QList<Column *> &columns : qAsConst(m_columns))
        qDeleteAll(columns);
}

void ModelSet::setRecordSource(RecordSource *source)
{
    for (DataModel *model : qAsConst(m_live))
        model->setRecordSource(source);
    for (DataModel *model : qAsConst(m_stored))
        model->setRecordSource(source);
}

ChartSeries *ModelSet::seriesOf(const DataModel *model) const
{
    for (const auto &series : m_series) {
        if (series->model() == model)
            return series.get();
    }
    return nullptr;
}

void ModelSet::breakLiveLines()
{
    for (DataModel *model : qAsConst(m_live))
        seriesOf(model)->breakLine();
}

void ModelSet::clear()
{
    for (DataModel *model : qAsConst(m_live))
        model->clear();
    for (DataModel *model : qAsConst(m_stored))
        model->clear();
}

QVector<QSharedPointer<DMMData>> ModelSet::testReadings() const
{
    QVector<QSharedPointer<DMMData>> records;
    for (DMMData::DataMode mode : {DMMData::dmIR, DMMData::dmTime, DMMData::dmPI, DMMData::dmDAR}) {
        if (DataModel *model = live(mode)) {
            for (const QSharedPointer<DMMData> &record : model->getData())
                records.append(record);
        }
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const QSharedPointer<DMMData> &a, const QSharedPointer<DMMData> &b) {
                         return a->dateTime < b->dateTime;
                     });
    return records;
}
