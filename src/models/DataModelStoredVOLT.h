#pragma once

#include "DataModelVOLT.h"

// Records from the instrument's memory, mode dmVOLT: as the live table, but the cells whose
// values a stored record does not carry show "-".
class DataModelStoredVOLT : public DataModelVOLT
{
    Q_OBJECT
public:
    explicit DataModelStoredVOLT(QList<Column *> columns, QObject *parent = nullptr);
};
