#pragma once

#include "DataModel.h"

// Live readings of mode dmPI; main column 5.
class DataModelPI : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelPI(QList<Column *> columns, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString getMainTitle() const override;
    QVariant getMainValue(int row) const override;
};
