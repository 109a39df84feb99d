#pragma once

#include "DataModelCOMP.h"

// Records from the instrument's memory, mode dmCOMP: as the live table, but the cells whose
// values a stored record does not carry show "-".
class DataModelStoredCOMP : public DataModelCOMP
{
    Q_OBJECT
public:
    explicit DataModelStoredCOMP(QList<Column *> columns, QObject *parent = nullptr);
};
