#include "ChartSeries.h"

#include "DataModel.h"

#include <qcustomplot.h>

#include <numeric>

ChartSeries::ChartSeries(DataModel *model) : m_model(model)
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
    const qint64 index = m_points.size();
    if (m_rows.empty() && row != index) {
        m_rows.resize(size_t(index));
        std::iota(m_rows.begin(), m_rows.end(), 0);
    }
    if (!m_rows.empty() || row != index)
        m_rows.push_back(row);
    m_points.append(key, value);
}

void ChartSeries::clear()
{
    m_points.clear();
    m_rows.clear();
    m_rows.shrink_to_fit();
}

PlotValueRange ChartSeries::range() const
{
    PlotValueRange range;
    const ValueSpan &values = m_points.valueSpan();
    if (!values.isEmpty()) {
        range.add(values.lower);
        range.add(values.upper);
    }
    return range;
}

int ChartSeries::rowAt(qint64 index) const
{
    if (index < 0 || index >= m_points.size())
        return -1;
    return m_rows.empty() ? int(index) : m_rows[size_t(index)];
}
