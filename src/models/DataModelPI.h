#pragma once

#include "DataModel.h"

// Live readings of mode dmPI; its columns and main column 5 come from ModeColumns.
class DataModelPI : public DataModel
{
    Q_OBJECT
public:
    explicit DataModelPI(QList<Column *> columns, QObject *parent = nullptr);
};
