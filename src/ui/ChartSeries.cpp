#include "ChartSeries.h"

#include "DataModel.h"

#include <qcustomplot.h>

#include <algorithm>

ChartSeries::ChartSeries(DataModel *model)
    : m_model(model), m_points(new QCPGraphDataContainer)
{
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [this](const QModelIndex &, int first, int last) { addRows(first, last); });
    // Rows only go all at once (Clear).
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [this] { clear(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { clear(); });
    addRows(0, model->rowCount() - 1);
}

void ChartSeries::addRows(int first, int last)
{
    const ModeColumns &table = m_model->modeColumns();
    for (int row = first; row <= last; ++row) {
        DMMData *record = m_model->recordAtRow(row);
        if (!record || !table.holds(record))
            continue;
        add(QCPAxisTickerDateTime::dateTimeToKey(record->dateTime), table.plotValue(*record), row);
    }
}

void ChartSeries::add(double key, double value, int row)
{
    const bool inOrder = m_points->isEmpty() || key >= (m_points->constEnd() - 1)->key;
    m_points->add(QCPGraphData(key, value));
    // Where the container put it: at the end, or before the first point of an equal key.
    size_t index = m_rows.size();
    if (!inOrder) {
        const auto at = std::lower_bound(
            m_points->constBegin(), m_points->constEnd(), key,
            [](const QCPGraphData &point, double k) { return point.key < k; });
        index = size_t(at - m_points->constBegin());
    }
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(index), row);
    m_range.add(value);
}

void ChartSeries::clear()
{
    m_points->clear();
    m_rows.clear();
    m_range.reset();
}

int ChartSeries::rowAt(int index) const
{
    return index >= 0 && size_t(index) < m_rows.size() ? m_rows[size_t(index)] : -1;
}
