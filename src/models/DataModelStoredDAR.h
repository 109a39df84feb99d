#pragma once

#include "DataModelDAR.h"

// Records from the instrument's memory, mode dmDAR: as the live table, but the cells whose
// values a stored record does not carry show "-".
class DataModelStoredDAR : public DataModelDAR
{
    Q_OBJECT
public:
    explicit DataModelStoredDAR(QList<Column *> columns, QObject *parent = nullptr);
};
