/*
 * Feeds the export tests from memory: the constructor unpacks the rows into lists, and the
 * overrides answer by position, so a test can describe a whole sheet in one expression.
 */
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>

// A table with fixed header texts and rows of display values; missing cells
// and headers answer an invalid variant. columns < 0 takes the header count.
class TableFixture : public QAbstractTableModel
{
public:
    TableFixture(const QStringList &headers, const QVariantList &rows, int columns = -1)
        : m_headers(headers), m_columns(columns < 0 ? headers.size() : columns)
    {
        // Each row must be a QVariant that holds a list; anything else becomes a row without
        // cells.
        for (const QVariant &row : rows)
            m_rows.append(row.toList());
    }

    int rowCount(const QModelIndex & = QModelIndex()) const override { return m_rows.size(); }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return m_columns; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= m_headers.size())
            return QVariant();
        return m_headers.at(section);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return QVariant();
        // value() answers an invalid variant past the end of a short row, whereas at() requires
        // the row itself to exist.
        return m_rows.at(index.row()).value(index.column());
    }

private:
    QStringList m_headers;
    int m_columns;
    QList<QVariantList> m_rows;
};
