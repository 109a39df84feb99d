#pragma once

#include "Column.h"
#include "DMMData.h"

#include <QAbstractTableModel>
#include <QList>

// A list of records that the model owns, shown as row number and date/time.
// Records leave the model either freed (clear, editData, removeRows(indexes), destruction)
// or handed back to the caller (clearNoFree, removeRows(row, count, parent)).
// A record is freed once, and only when no remaining row still holds it.
class HistoryDataModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The model copies the column list but never frees the descriptors.
    HistoryDataModel(QList<Column *> columns, unsigned char value, QObject *parent = nullptr);
    ~HistoryDataModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int addData(const DMMData *data);
    int addDatas(QList<const DMMData *> datas);
    // The model takes the record only when the index's row lies within 0..rowCount();
    // otherwise nothing changes and the record stays the caller's.
    void insertData(const QModelIndex &index, DMMData *data);
    // Same rule: outside the rows nothing changes and the record stays the caller's.
    void editData(const QModelIndex &index, DMMData *data);

    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(QList<QModelIndex> indexes);
    void clear();
    void clearNoFree();

    const DMMData *dataAt(int row) const;
    const DMMData *dataAt(const QModelIndex &index) const;
    QList<const DMMData *> datas() const;

private:
    void freeIfUnheld(const DMMData *record);
    void freeAll();

    QList<const DMMData *> m_records;
    const QList<Column *> m_columns;
    [[maybe_unused]] unsigned char m_value;
};
