#pragma once

#include "DataModelCAP.h"

// Records from the instrument's memory, mode dmCAP: as the live table, but the cells whose
// values a stored record does not carry show "-".
class DataModelStoredCAP : public DataModelCAP
{
    Q_OBJECT
public:
    explicit DataModelStoredCAP(QList<Column *> columns, QObject *parent = nullptr);
};
