#pragma once

#include "Column.h"
#include "DMMData.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSharedPointer>

#include <deque>

// Base of every table of readings: one row per record, columns fixed at construction.
// Fills the columns every mode shares (No., Date/Time, Mode); subclasses fill the rest.
class DataModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The model copies the list but never frees the descriptors: the caller owns them.
    explicit DataModel(QList<Column *> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    virtual QString getMainTitle() const = 0;
    virtual QVariant getMainValue(int row) const = 0;

    int addData(QSharedPointer<DMMData> data);
    void clear();
    QList<QSharedPointer<DMMData>> getData() const;

    static QString getVOLTViewStr(QSharedPointer<DMMDataVOLT> data);
    static QString getCAPViewStr(QSharedPointer<DMMDataCAP> data);

    // A fresh descriptor list for one mode, titles translated now in the context
    // "TemplateWindow". The caller owns the descriptors (qDeleteAll when done).
    // An unknown mode gives an empty list.
    static QList<Column *> createColumns(DMMData::DataMode mode);

protected:
    // The record of a valid index inside the rows, or null.
    DMMData *recordAt(const QModelIndex &index) const;
    template<class T>
    T *recordAs(const QModelIndex &index) const
    {
        // dynamic_cast: a row holding a record of another class must not be misread.
        return dynamic_cast<T *>(recordAt(index));
    }

    // The table of a two-reading ratio mode (PI, DAR): the same columns, only the record's
    // result box differs.
    template<class T, ValueBox T::*Result>
    QVariant ratioData(const QModelIndex &index, int role) const
    {
        T *r = recordAs<T>(index);
        if (!r)
            return QVariant();
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 3: return valueText(r->res, r->resOver);
            case 4: return valueText(r->res2, r->res2Over);
            // The result box, not the `pi`/`dar` inherited from the IR level.
            case 5: return valueText(r->*Result);
            case 6: return timeText(r->testTime);
            case 7: return timeText(r->timeSet);
            case 8: return timeText(r->timeSet2);
            case 9: return valueText(r->lc);
            case 10: return intText(r->vset);
            case 11: return intText(r->vout);
            default: break;
            }
        }
        return DataModel::data(index, role);
    }

    QString headerTitle(int column) const;
    QVariant displayAt(int row, int column) const;

    // Cell formats shared by the per-mode models.
    static QString valueText(ValueBox &box, bool over = false);
    static QString intText(const ValueBoxInt &box);
    static QString timeText(quint16 time);

private:
    // A deque: appending never moves the rows already held, so each append costs the same
    // however long the table has grown.
    std::deque<QSharedPointer<DMMData>> m_rows;
    const QList<Column *> m_columns;
};
