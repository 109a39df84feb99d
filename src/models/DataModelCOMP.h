#pragma once

#include "DataModel.h"

// Live readings of mode dmCOMP; its columns and main column 4 come from ModeColumns.
class DataModelCOMP : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelCOMP(QList<Column *> columns, QObject *parent = nullptr);
};
