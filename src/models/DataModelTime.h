#pragma once

#include "DataModel.h"

// Live readings of mode dmTime; its columns and main column 3 come from ModeColumns.
class DataModelTime : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelTime(QList<Column *> columns, QObject *parent = nullptr);
};
