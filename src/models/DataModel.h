#pragma once

#include "Column.h"
#include "DMMData.h"
#include "ModeColumns.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSharedPointer>
#include <QVector>

#include <deque>

// Base of every table of readings: one row per record, columns fixed at construction.
// The cells come from the mode's column table (ModeColumns); the per-mode subclasses only
// name the mode, and the stored ones mark their rows as records from the instrument's memory.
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
    void clear();
    QList<QSharedPointer<DMMData>> getData() const;
    // The record of a row, or null outside the rows. Shared: it stays valid while held,
    // whatever the model keeps.
    QSharedPointer<DMMData> recordAtRow(int row) const;
    // The records of rows [first, first + count) clipped to the rows, in row order: the
    // way to read many rows (exports), one call per chunk.
    QVector<QSharedPointer<DMMData>> records(int first, int count) const;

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
    QVariant displayAt(int row, int column) const;

private:
    // A deque: appending never moves the rows already held, so each append costs the same
    // however long the table has grown.
    std::deque<QSharedPointer<DMMData>> m_rows;
    const QList<Column *> m_columns;
    const ModeColumns *m_table;
    bool m_stored = false;
};
