/*
 * Turns the rows of a table model into chart points as they arrive. The model's signals lead to
 * addRows, which stores each reading in m_points with its row in m_rows, and copies some into the
 * over-range and resistance containers. Gaps are NaN points, put in where a new test starts, after
 * breakLine, or where the reading is a word.
 */
#include "ChartSeries.h"

#include "DataModel.h"

#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace {

// The mode alone picks the cast, which is unchecked, so a record's mode must agree with its class.
bool aboveRange(const DMMData &record)
{
    switch (record.mode) {
    case DMMData::dmIR:
    case DMMData::dmTime:
    case DMMData::dmCOMP:
        return static_cast<const DMMDataIR &>(record).resOver;
    case DMMData::dmCAP:
        return static_cast<const DMMDataCAP &>(record).over;
    case DMMData::dmRES:
        return static_cast<const DMMDataRES &>(record).over;
    default:
        return false;
    }
}

} // namespace

ChartSeries::ChartSeries(DataModel *model)
    : m_model(model), m_over(new QCPGraphDataContainer), m_resistance(new QCPGraphDataContainer)
{
    // These connections last as long as the model and call into this series, which must stay alive
    // while the model can signal.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [this](const QModelIndex &, int first, int last) { addRows(first, last); });
    // Rows only go all at once (Clear).
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [this] { clear(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { clear(); });
    // Takes in the rows already there. For an empty model the last row is -1 and the loop does not
    // run.
    addRows(0, model->rowCount() - 1);
}

void ChartSeries::addRows(int first, int last)
{
    const ModeColumns &table = m_model->modeColumns();
    for (int row = first; row <= last; ++row) {
        const QSharedPointer<DMMData> record = m_model->recordAtRow(row);
        if (!record || !table.holds(record.data()))
            continue;
        const double key = QCPAxisTickerDateTime::dateTimeToKey(record->dateTime);
        // Called on its own line because it also stores the test state: behind a short-circuit it
        // could be skipped.
        const bool newTest = startsNewTest(*record);
        // The gap shares the key and row of the reading after it, so the keys stay in order.
        if ((newTest || m_breakPending) && m_points.size() > 0)
            add(key, std::numeric_limits<double>::quiet_NaN(), row);
        m_breakPending = false;
        double value = table.plotValue(*record);
        // "LO", "OL" and "----" are words, not readings: a gap.
        if (const ValueBox *box = table.mainBox(*record)) {
            const QString word = box->text.trimmed();
            if (word == QLatin1String("LO") || word == QLatin1String("OL") || word == QLatin1String("----"))
                value = std::numeric_limits<double>::quiet_NaN();
        }
        add(key, value, row);
        // Tested after the words became NaN, so a reading shown as "OL" gets no marker.
        if (aboveRange(*record) && std::isfinite(value))
            m_over->add(QCPGraphData(key, value));
        if (record->mode == DMMData::dmPI || record->mode == DMMData::dmDAR) {
            // RES1 holds its reading after Time-Set1; from then RES2 follows the resistance.
            const auto &r = static_cast<const DMMDataPIDAR &>(*record);
            // Times hold minutes in the high byte and seconds in the low one: 0x0105 is 65 s. With
            // a set time of 0x0100, 60 s, that reading takes res2, while one at exactly 60 s still
            // takes res.
            const int elapsed = (r.testTime >> 8) * 60 + (r.testTime & 0xFF);
            const int set1 = (r.timeSet >> 8) * 60 + (r.timeSet & 0xFF);
            // RES2 reads 0 until the instrument has one: no point then.
            const ValueBox &box = elapsed > set1 ? r.res2 : r.res;
            const double megohms = box.value * ModeColumns::unitToMegohms(box.unit);
            if (std::isfinite(megohms) && megohms > 0.0)
                m_resistance->add(QCPGraphData(key, megohms));
        }
    }
}

// Must see the records once each and in order, since it compares each with the one before.
bool ChartSeries::startsNewTest(const DMMData &record)
{
    if (record.mode != DMMData::dmIR && record.mode != DMMData::dmTime && record.mode != DMMData::dmPI
        && record.mode != DMMData::dmDAR)
        return false;
    const int elapsed = record.mode == DMMData::dmIR
        ? static_cast<const DMMDataIR &>(record).irTime
        : static_cast<const DMMDataTime &>(record).testTime;
    const int packedSeconds = (elapsed >> 8) * 60 + (elapsed & 0xFF);
    // A test starts when the previous record was not testing or the time ran backwards, say from
    // 65 s to 2 s. The first point has nothing to be parted from.
    const bool starts = record.testing && m_points.size() > 0
        && (!m_lastTesting || packedSeconds < m_lastElapsed);
    m_lastTesting = record.testing;
    m_lastElapsed = packedSeconds;
    return starts;
}

// Every point gets a row, gaps included, so one index serves both lists.
void ChartSeries::add(double key, double value, int row)
{
    m_rows.append(row);
    m_points.append(key, value);
}

// The shared containers are emptied, not replaced, because overPoints and resistancePoints hand
// them out.
void ChartSeries::clear()
{
    m_points.clear();
    m_over->clear();
    m_resistance->clear();
    m_breakPending = false;
    m_lastTesting = false;
    m_lastElapsed = 0;
    m_rows.clear();
}

// Over-range readings count here, being in m_points too; the resistance does not.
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

std::size_t ChartSeries::memoryBytes() const
{
    return m_points.memoryBytes() + m_rows.memoryBytes()
        + std::size_t(m_over->size() + m_resistance->size()) * sizeof(QCPGraphData);
}
