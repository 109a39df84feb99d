/*
 * Presents a list of record pointers as table rows, filling column 0 with the row number and
 * column 1 with the date and time. Adding, inserting and removing rows happens between the
 * matching begin and end calls, so that views stay in step with m_records; a replaced record is
 * announced with dataChanged instead. One pointer may stand in several rows, so deletion goes
 * through freeIfUnheld() or freeAll(), which look at the pointers and not at the rows.
 */
#include "HistoryDataModel.h"

#include <QSet>
#include <QVector>

#include <algorithm>
#include <utility>

HistoryDataModel::HistoryDataModel(QList<Column *> columns, unsigned char value, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_value(value)
{
}

HistoryDataModel::~HistoryDataModel()
{
    freeAll();
}

int HistoryDataModel::rowCount(const QModelIndex &parent) const
{
    // Table items have no children.
    return parent.isValid() ? 0 : m_records.size();
}

int HistoryDataModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant HistoryDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // value() gives null for a section past the list, where at() would go out of range.
    const Column *column = m_columns.value(section, nullptr);
    return column ? QVariant(column->title) : QVariant();
}

QVariant HistoryDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !index.model() || index.row() < 0 || index.column() < 0
        || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();

    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();

    if (index.column() == 0)
        return index.row() + 1;
    if (index.column() == 1) {
        const DMMData *record = m_records.at(index.row());
        // addData() stores a null pointer as it comes, so a row can lack a record; it still shows
        // its number.
        if (!record)
            return QVariant();
        return record->dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return QVariant();
}

Qt::ItemFlags HistoryDataModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index);
}

// Returns the number column 0 shows for the new row, which is also the new row count: the first
// record gives 1.
int HistoryDataModel::addData(const DMMData *data)
{
    const int n = m_records.size();
    beginInsertRows(QModelIndex(), n, n);
    m_records.append(data);
    endInsertRows();
    return n + 1;
}

int HistoryDataModel::addDatas(QList<const DMMData *> datas)
{
    const int n = m_records.size();
    // An empty batch would announce a last row before the first, 3 to 2 on a table of 3 rows. Two
    // records there announce 3 to 4 and return 5.
    if (datas.isEmpty())
        return n;
    beginInsertRows(QModelIndex(), n, n + datas.size() - 1);
    m_records.append(datas);
    endInsertRows();
    return m_records.size();
}

void HistoryDataModel::insertData(const QModelIndex &index, DMMData *data)
{
    // An invalid index has row -1; inserting there would write before the list.
    const int r = index.row();
    // A row equal to the row count passes and appends.
    if (r < 0 || r > m_records.size())
        return;
    beginInsertRows(QModelIndex(), r, r);
    m_records.insert(r, data);
    endInsertRows();
}

void HistoryDataModel::editData(const QModelIndex &index, DMMData *data)
{
    const int r = index.row();
    if (r < 0 || r >= m_records.size())
        return;
    const DMMData *old = m_records.at(r);
    // The pointer is replaced before freeIfUnheld() runs: that searches the list and would still
    // find the old record in this row.
    m_records[r] = data;
    // Putting the same record back must not free it.
    if (old != data)
        freeIfUnheld(old);
    emit dataChanged(this->index(r, 0), this->index(r, qMax(0, columnCount() - 1)));
}

// The removed pointers are not returned, so a caller that wants the records must fetch them with
// dataAt() first.
bool HistoryDataModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row >= m_records.size())
        return false;
    // Announce only rows that exist: views trust the range they are told.
    const int last = qMin(row + count, m_records.size()) - 1;
    // With 5 rows, removeRows(3, 10) gets last = 4 and takes out rows 3 and 4.
    beginRemoveRows(parent, row, last);
    m_records.erase(m_records.begin() + row, m_records.begin() + last + 1);
    endRemoveRows();
    return true;
}

bool HistoryDataModel::removeRows(QList<QModelIndex> indexes)
{
    // Several cells of one row name that row once; indexes of other models or past
    // the rows are ignored.
    QVector<int> rows;
    for (const QModelIndex &index : indexes) {
        if (index.model() == this && index.row() >= 0 && index.row() < m_records.size())
            rows.append(index.row());
    }
    if (rows.isEmpty())
        return false;
    // unique() drops only neighbouring duplicates, and the block search below needs ascending rows
    // too.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    QSet<const DMMData *> dropped;
    // One announcement per contiguous block, from the bottom up so that the row numbers
    // still to be removed stay valid. A row selection gives a single block.
    int end = rows.size();
    // Rows 2, 3 and 7 go as block 7 to 7, then block 2 to 3.
    while (end > 0) {
        int begin = end - 1;
        while (begin > 0 && rows.at(begin - 1) == rows.at(begin) - 1)
            --begin;
        const int first = rows.at(begin);
        const int last = rows.at(end - 1);
        beginRemoveRows(QModelIndex(), first, last);
        for (int r = first; r <= last; ++r)
            dropped.insert(m_records.at(r));
        m_records.erase(m_records.begin() + first, m_records.begin() + last + 1);
        endRemoveRows();
        end = begin;
    }
    // Deleting waits until the last block is out, so that freeIfUnheld() searches the final list;
    // the set names a record once even if it stood in several removed rows.
    for (const DMMData *record : qAsConst(dropped))
        freeIfUnheld(record);
    return true;
}

void HistoryDataModel::clear()
{
    if (m_records.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_records.size() - 1);
    freeAll();
    endRemoveRows();
}

// Forgets the pointers without deleting them; take datas() first if the records are still needed.
void HistoryDataModel::clearNoFree()
{
    if (m_records.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_records.size() - 1);
    m_records.clear();
    endRemoveRows();
}

const DMMData *HistoryDataModel::dataAt(int row) const
{
    return m_records.value(row, nullptr);
}

const DMMData *HistoryDataModel::dataAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    return dataAt(index.row());
}

QList<const DMMData *> HistoryDataModel::datas() const
{
    return m_records;
}

// Call this only after the row in question has let go of the record. The search walks the whole
// list, so its cost grows with the rows.
void HistoryDataModel::freeIfUnheld(const DMMData *record)
{
    if (record && !m_records.contains(record))
        delete record;
}

void HistoryDataModel::freeAll()
{
    // The same record added twice is still freed once.
    const QList<const DMMData *> records = std::exchange(m_records, {});
    // m_records is already empty here, so it holds no pointer to a deleted record while the loop
    // runs.
    QSet<const DMMData *> distinct;
    for (const DMMData *record : records) {
        if (record && !distinct.contains(record)) {
            distinct.insert(record);
            delete record;
        }
    }
}
