#pragma once

#include "DataModel.h"

// Live readings of mode dmVOLT; its columns and main column 3 come from ModeColumns.
class DataModelVOLT : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelVOLT(QList<Column *> columns, QObject *parent = nullptr);
};
