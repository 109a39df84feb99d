/*
 * Passes the caller's columns to the common table, fixing mode dmDAR.
 */
#include "DataModelDAR.h"

DataModelDAR::DataModelDAR(QList<Column *> columns, QObject *parent)
    : DataModel(DMMData::dmDAR, std::move(columns), parent)
{
}
