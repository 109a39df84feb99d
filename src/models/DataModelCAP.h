#pragma once

#include "DataModel.h"

// Live readings of mode dmCAP; its columns and main column 3 come from ModeColumns.
class DataModelCAP : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelCAP(QList<Column *> columns, QObject *parent = nullptr);
};
