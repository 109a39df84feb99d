#pragma once

#include "DataModelRES.h"

// Records from the instrument's memory, mode dmRES: as the live table, but the cells whose
// values a stored record does not carry show "-".
class DataModelStoredRES : public DataModelRES
{
    Q_OBJECT
public:
    explicit DataModelStoredRES(QList<Column *> columns, QObject *parent = nullptr);
};
