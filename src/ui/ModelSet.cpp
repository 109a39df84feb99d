/*
 * Builds and owns the live and stored table models, their shared columns and a chart series for
 * each model, and extracts insulation tests from the live rows. The mode's value is the index into
 * the model lists, so construction order matters. Destruction runs from models to series to
 * columns, against the direction of use. tests() reads the tables twice in chunks, first to order
 * the rows by time and then to feed them to a segmenter.
 */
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
#include "TestSegmenter.h"

namespace {

// The order must be that of the DataMode values, because live() and stored() use the mode as a
// list index. A swapped pair here would hand out the wrong model without any error.
constexpr DMMData::DataMode AllModes[] = {
    DMMData::dmIR, DMMData::dmTime, DMMData::dmPI, DMMData::dmDAR,
    DMMData::dmCOMP, DMMData::dmCAP, DMMData::dmVOLT, DMMData::dmRES,
};

// A new mode needs a case here and in createStoredModel() as well as an entry in AllModes.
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
        // One set of descriptors serves both models of the mode, so it is kept in m_columns and
        // freed once from there.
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
    // Columns go last, since the models were built on these pointers.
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
    // Matched by address, so a null pointer or a model from elsewhere finds no series.
    for (const auto &series : m_series) {
        if (series->model() == model)
            return series.get();
    }
    return nullptr;
}

void ModelSet::breakLiveLines()
{
    // The result needs no null check: the constructor made a series for each live model.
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

QVector<InsulationTest> ModelSet::tests() const
{
    // The rows of the four tables in the order they arrived, as places of 16 bytes: the
    // records themselves are hundreds of bytes each, and a table may hold millions.
    struct Place
    {
        qint64 ms;
        int table;
        int row;
    };
    constexpr int Chunk = 4096;
    const QList<DataModel *> tables{live(DMMData::dmIR), live(DMMData::dmTime), live(DMMData::dmPI),
                                    live(DMMData::dmDAR)};
    std::vector<Place> places;
    for (int t = 0; t < tables.size(); ++t) {
        DataModel *model = tables.at(t);
        // Reads at most 4096 records at a time: 10000 rows are fetched from 0, 4096 and 8192. A
        // null model adds no rows.
        for (int first = 0; model && first < model->rowCount(); first += Chunk) {
            const QVector<QSharedPointer<DMMData>> chunk = model->records(first, Chunk);
            for (int i = 0; i < chunk.size(); ++i) {
                // An empty slot gets no place and is left out of the tests; first + i is still the
                // true row of those after it.
                if (chunk.at(i))
                    places.push_back({chunk.at(i)->dateTime.toMSecsSinceEpoch(), t, first + i});
            }
        }
    }
    // Stable: readings of the same moment keep the tables' order, and each table its own.
    std::stable_sort(places.begin(), places.end(),
                     [](const Place &a, const Place &b) { return a.ms < b.ms; });

    // Each table is read again a chunk at a time as the places reach its rows.
    struct Window
    {
        int first = -1;
        QVector<QSharedPointer<DMMData>> records;
    };
    QVector<Window> windows(tables.size());
    TestSegmenter segmenter;
    for (const Place &place : places) {
        Window &window = windows[place.table];
        // Loads a chunk when the table has none yet or the row lies outside it. With rows 0 to
        // 4095 held, row 4096 loads the next chunk. A row before the window, possible when a
        // table's times run backwards, loads one as well.
        if (window.first < 0 || place.row < window.first
            || place.row >= window.first + window.records.size()) {
            // The chunk starts at the wanted row, so rows that follow in order are served without
            // another read.
            window.first = place.row;
            window.records = tables.at(place.table)->records(place.row, Chunk);
        }
        // The window's shared pointer keeps the record alive during the call. value() gives a null
        // pointer if the second read returned fewer rows than asked for.
        segmenter.add(window.records.value(place.row - window.first).data());
    }
    return segmenter.finish();
}
