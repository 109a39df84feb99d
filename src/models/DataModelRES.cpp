/*
 * Passes the caller's columns to the common table, fixing mode dmRES.
 */
#include "DataModelRES.h"

DataModelRES::DataModelRES(QList<Column *> columns, QObject *parent)
    : DataModel(DMMData::dmRES, std::move(columns), parent)
{
}
