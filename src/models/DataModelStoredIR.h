#pragma once

#include "DataModelIR.h"

// Records from the instrument's memory, mode dmIR: as the live table, but the cells whose
// values a stored record does not carry show "-".
class DataModelStoredIR : public DataModelIR
{
    Q_OBJECT
public:
    explicit DataModelStoredIR(QList<Column *> columns, QObject *parent = nullptr);
};
