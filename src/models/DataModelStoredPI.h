#pragma once

#include "DataModelPI.h"

// Records from the instrument's memory, mode dmPI: as the live table, but the cells whose
// values a stored record does not carry show "-".
class DataModelStoredPI : public DataModelPI
{
    Q_OBJECT
public:
    explicit DataModelStoredPI(QList<Column *> columns, QObject *parent = nullptr);
};
