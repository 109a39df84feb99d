#include "DataModel.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// QLocale().toString(dateTime, kDateFormat), without parsing the pattern on every cell:
// this column is read for every row on each repaint and export. The pattern holds only
// numbers and fixed separators, so the locale contributes nothing but its digits.
QString dateText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QLocale locale;
    const QChar zero = locale.zeroDigit();
    const QDate date = dateTime.date();
    if (zero.isSurrogate() || date.year() < 0 || date.year() > 9999)
        return locale.toString(dateTime, kDateFormat);

    const QTime time = dateTime.time();
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    auto put = [&out, zero](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = QChar(ushort(zero.unicode() + value % 10));
            value /= 10;
        }
        out += width;
    };
    put(date.year(), 4);
    *out++ = QLatin1Char('-');
    put(date.month(), 2);
    *out++ = QLatin1Char('-');
    put(date.day(), 2);
    *out++ = QLatin1Char(' ');
    put(time.hour(), 2);
    *out++ = QLatin1Char(':');
    put(time.minute(), 2);
    *out++ = QLatin1Char(':');
    put(time.second(), 2);
    return text;
}

} // namespace

DataModel::DataModel(DMMData::DataMode mode, QList<Column *> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_table(ModeColumns::of(mode))
{
    Q_ASSERT(m_table);
}

// A table item has no children; answering the row count for a valid parent would make
// views and proxies believe every cell is a subtree.
int DataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DataModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

DMMData *DataModel::recordAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return nullptr;
    // A plain index kept across clear() can point past the rows.
    if (size_t(index.row()) >= m_rows.size())
        return nullptr;
    return m_rows[size_t(index.row())].data();
}

QVariant DataModel::data(const QModelIndex &index, int role) const
{
    DMMData *record = recordAt(index);
    if (!record)
        return QVariant();
    const int column = index.column();
    const bool inTable = column < m_table->count();
    if (m_stored && role == Qt::DisplayRole && inTable && m_table->at(column).storedDash)
        return QStringLiteral("-");
    if (!m_table->holds(record))
        return QVariant();

    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();

    if (inTable && m_table->at(column).cell)
        return m_table->at(column).cell(*record);
    switch (column) {
    case 0:
        return index.row() + 1;
    case 1:
        return dateText(record->dateTime);
    case 2:
        return DMMData::modeText(record->mode);
    default:
        return QVariant();
    }
}

QString DataModel::getMainTitle() const
{
    return headerTitle(m_table->mainColumn());
}

QVariant DataModel::getMainValue(int row) const
{
    return displayAt(row, m_table->mainColumn());
}

QVariant DataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    const Column *column = m_columns.value(section, nullptr);
    if (!column)
        return QVariant();
    if (role == Qt::DisplayRole)
        return column->title;
    if (role == Qt::UserRole + 1)
        return column->name;
    return QVariant();
}

Qt::ItemFlags DataModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

int DataModel::addData(QSharedPointer<DMMData> data)
{
    const int n = int(m_rows.size());
    beginInsertRows(QModelIndex(), n, n);
    m_rows.push_back(std::move(data));
    endInsertRows();
    return n + 1;
}

void DataModel::clear()
{
    if (m_rows.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    // Only our references go; a record lives on while the chart or a panel holds it.
    std::deque<QSharedPointer<DMMData>>().swap(m_rows);
    endRemoveRows();
}

QList<QSharedPointer<DMMData>> DataModel::getData() const
{
    QList<QSharedPointer<DMMData>> list;
    list.reserve(int(m_rows.size()));
    for (const QSharedPointer<DMMData> &row : m_rows)
        list.append(row);
    return list;
}

QSharedPointer<DMMData> DataModel::recordAtRow(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : QSharedPointer<DMMData>();
}

QVector<QSharedPointer<DMMData>> DataModel::records(int first, int count) const
{
    QVector<QSharedPointer<DMMData>> list;
    const qint64 begin = qMax(0, first);
    const qint64 end = qMin(qint64(m_rows.size()), qint64(first) + qMax(0, count));
    if (begin >= end)
        return list;
    list.reserve(int(end - begin));
    for (qint64 row = begin; row < end; ++row)
        list.append(m_rows[size_t(row)]);
    return list;
}

QString DataModel::getVOLTViewStr(QSharedPointer<DMMDataVOLT> data)
{
    return data ? data->volt.toString() : QString();
}

QString DataModel::getCAPViewStr(QSharedPointer<DMMDataCAP> data)
{
    return data ? data->cap.toString() : QString();
}

QList<Column *> DataModel::createColumns(DMMData::DataMode mode)
{
    const ModeColumns *table = ModeColumns::of(mode);
    return table ? table->createColumns() : QList<Column *>();
}

QString DataModel::headerTitle(int column) const
{
    return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QVariant DataModel::displayAt(int row, int column) const
{
    return data(index(row, column), Qt::DisplayRole);
}
