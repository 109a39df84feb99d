#pragma once

#include "DataModel.h"

// Live readings of mode dmDAR; main column 5.
class DataModelDAR : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelDAR(QList<Column *> columns, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString getMainTitle() const override;
    QVariant getMainValue(int row) const override;
};
