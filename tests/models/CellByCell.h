#pragma once

#include <QAbstractTableModel>

// A table seen cell by cell through data(), as any other model is written: what a faster
// path that reads a DataModel directly must give byte for byte.
class CellByCell : public QAbstractTableModel
{
public:
    explicit CellByCell(const QAbstractTableModel &table) : m_table(table) {}
    int rowCount(const QModelIndex & = QModelIndex()) const override { return m_table.rowCount(); }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return m_table.columnCount(); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return m_table.headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return m_table.data(m_table.index(index.row(), index.column()), role);
    }

private:
    const QAbstractTableModel &m_table;
};
