#pragma once

#include "Column.h"
#include "DMMData.h"
#include "ModeColumns.h"
#include "RecordSource.h"
#include "RowKeys.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QVector>

#include <deque>
#include <utility>
#include <vector>



// Base of every table of readings: one row per record, columns fixed at construction.
// The cells come from the mode's column table (ModeColumns); the per-mode subclasses only
// name the mode, and the stored ones mark their rows as records from the instrument's memory.
//
// With a record source, a row added with a key costs only that key: the model keeps the
// record until the source can read it back, then lets it go and reads the rows asked for a
// page at a time into a small cache. Rows without a key keep their record, as before.
class DataModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The model copies the list but never frees the descriptors: the caller owns them.
    DataModel(DMMData::DataMode mode, QList<Column *> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    virtual QString getMainTitle() const;
    virtual QVariant getMainValue(int row) const;
    // The column table of the model's mode.
    const ModeColumns &modeColumns() const { return *m_table; }
    bool isStored() const { return m_stored; }

    int addData(QSharedPointer<DMMData> data);
    // The row of a record the source can read back by this key; 0 (or no source) keeps
    // the record in memory like addData(data).
    int addData(QSharedPointer<DMMData> data, quint64 key);
    // Where keyed rows are read back; set before any row is added.
    void setRecordSource(RecordSource *source);
    RecordSource *recordSource() const { return m_source; }
    void clear();
    QList<QSharedPointer<DMMData>> getData() const;
    // The record of a row, or null outside the rows. Shared: it stays valid while held,
    // whatever the model keeps.
    QSharedPointer<DMMData> recordAtRow(int row) const;
    // The records of rows [first, first + count) clipped to the rows, in row order: the
    // way to read many rows (exports), one call per chunk (one read of the source, the
    // cache left alone). A row the source cannot read is null.
    QVector<QSharedPointer<DMMData>> records(int first, int count) const;
    // The keys of rows [first, first + count) clipped to the rows, for exports that read the
    // source on other threads: 0 for a row whose record the model holds, which is then in
    // *held at the same place (held is as long as the keys, null elsewhere).
    QVector<quint64> keys(int first, int count, QVector<QSharedPointer<DMMData>> *held) const;
    // The text data() shows for a record at this row and column: exports that read rows
    // through records() write exactly what the table shows.
    QString cellText(int row, DMMData &record, int column) const;

    // Rows read back from the source are cached in pages of PageRows, at most CachePages.
    static constexpr int PageRows = 64;
    static constexpr int CachePages = 6;
    // Records held in memory: rows without a key and rows the source cannot read yet.
    qint64 heldRecords() const { return qint64(m_held.size() + m_waiting.size()); }
    // Records in the page cache.
    int cachedRecords() const;
    // Heap bytes of the rows' keys.
    std::size_t keyBytes() const { return m_slots.memoryBytes(); }

    static QString getVOLTViewStr(QSharedPointer<DMMDataVOLT> data);
    static QString getCAPViewStr(QSharedPointer<DMMDataCAP> data);

    // A fresh descriptor list for one mode, titles translated now in the context
    // "TemplateWindow". The caller owns the descriptors (qDeleteAll when done).
    // An unknown mode gives an empty list.
    static QList<Column *> createColumns(DMMData::DataMode mode);

protected:
    // The record of a valid index inside the rows, or null.
    DMMData *recordAt(const QModelIndex &index) const;
    // Called by the stored models: the cells a stored record does not carry show "-".
    void markStored() { m_stored = true; }

    QString headerTitle(int column) const;
    QVariant cell(int row, DMMData &record, int column) const;
    QVariant displayAt(int row, int column) const;

private:
    struct Page
    {
        int first = 0;
        quint64 used = 0;
        QVector<QSharedPointer<DMMData>> records;
    };
    static constexpr quint64 HeldBit = quint64(1) << 63;

    // The record of a row without the source (null when only the source has it), and of
    // any row: references into what the model holds, good until the next row is read.
    const QSharedPointer<DMMData> &inMemory(int row) const;
    const QSharedPointer<DMMData> &rowRecord(int row) const;
    static const QSharedPointer<DMMData> &noRecord();
    void settleKeys();
    void keepKeys(quint64 first, quint64 last);

    // One slot per row: the source's key, or HeldBit | index into m_held. Packed as runs:
    // the keys of a recording follow each other. Deques and chunks: appending never moves
    // what is there, so each append costs the same however long the table is.
    RowKeys m_slots;
    std::deque<QSharedPointer<DMMData>> m_held;
    // Keyed rows the source cannot read back yet, in row order.
    std::deque<std::pair<int, QSharedPointer<DMMData>>> m_waiting;
    // The newest row, for whoever reads it as it is announced.
    int m_lastRow = -1;
    QSharedPointer<DMMData> m_last;
    mutable std::vector<Page> m_pages;
    mutable quint64 m_clock = 0;
    QPointer<RecordSource> m_source;
    const QList<Column *> m_columns;
    const ModeColumns *m_table;
    bool m_stored = false;
};
