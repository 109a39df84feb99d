#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWeakPointer>

// The in-process spreadsheet's documents. Areas are QRects of cell numbers
// counted from 1: x is the column, y the row.

struct SpreadsheetFormat
{
    QRect area;
    QString numberFormat;
};

struct SpreadsheetSheet
{
    static quint64 key(int row, int column)
    {
        return (quint64(quint32(row)) << 32) | quint32(column);
    }
    static int rowOf(quint64 key) { return int(key >> 32); }
    static int columnOf(quint64 key) { return int(key & 0xFFFFFFFFu); }

    QString name;
    // Values are QString, double, bool or QDateTime; an absent key is an empty cell.
    QHash<quint64, QVariant> cells;
    // Later entries win where areas overlap.
    QVector<SpreadsheetFormat> formats;
    QMap<int, double> columnWidths;

    QString numberFormat(int row, int column) const
    {
        for (int i = formats.size() - 1; i >= 0; --i) {
            if (formats.at(i).area.contains(column, row))
                return formats.at(i).numberFormat;
        }
        return QStringLiteral("General");
    }
};

struct SpreadsheetBook
{
    QList<QSharedPointer<SpreadsheetSheet>> sheets;
};

struct SpreadsheetApplication
{
    bool visible = false;
    bool displayAlerts = true;
    bool quit = false;
    QList<QSharedPointer<SpreadsheetBook>> books;
    QWeakPointer<SpreadsheetBook> active;
};
