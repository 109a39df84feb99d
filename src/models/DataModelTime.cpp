/*
 * Passes the caller's columns to the common table, fixing mode dmTime.
 */
#include "DataModelTime.h"

DataModelTime::DataModelTime(QList<Column *> columns, QObject *parent)
    : DataModel(DMMData::dmTime, std::move(columns), parent)
{
}
