#pragma once

#include "DataModel.h"

// Live readings of mode dmCOMP; main column 4.
class DataModelCOMP : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelCOMP(QList<Column *> columns, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString getMainTitle() const override;
    QVariant getMainValue(int row) const override;

private:
    static QString resultText(quint8 result);
};
