#pragma once

#include "DataModel.h"

// Live readings of mode dmRES; its columns and main column 3 come from ModeColumns.
class DataModelRES : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelRES(QList<Column *> columns, QObject *parent = nullptr);
};
