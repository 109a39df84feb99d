#pragma once

#include "DataModelTime.h"

// Records from the instrument's memory, mode dmTime: as the live table, but the cells whose
// values a stored record does not carry show "-".
class DataModelStoredTime : public DataModelTime
{
    Q_OBJECT
public:
    explicit DataModelStoredTime(QList<Column *> columns, QObject *parent = nullptr);
};
