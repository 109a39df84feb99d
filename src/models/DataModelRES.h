#pragma once

#include "DataModel.h"

// Live readings of mode dmRES; main column 3.
class DataModelRES : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelRES(QList<Column *> columns, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString getMainTitle() const override;
    QVariant getMainValue(int row) const override;
};
