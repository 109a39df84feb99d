#pragma once

#include "DataModel.h"

// Live readings of mode dmDAR; its columns and main column 5 come from ModeColumns.
class DataModelDAR : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelDAR(QList<Column *> columns, QObject *parent = nullptr);
};
