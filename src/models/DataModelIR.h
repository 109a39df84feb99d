#pragma once

#include "DataModel.h"

// Live readings of mode dmIR; its columns and main column 3 come from ModeColumns.
class DataModelIR : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelIR(QList<Column *> columns, QObject *parent = nullptr);
};
