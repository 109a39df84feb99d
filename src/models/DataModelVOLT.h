#pragma once

#include "DataModel.h"

// Live readings of mode dmVOLT; main column 3.
class DataModelVOLT : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelVOLT(QList<Column *> columns, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString getMainTitle() const override;
    QVariant getMainValue(int row) const override;
};
