/*
 * Passes the caller's columns to the common table, fixing mode dmVOLT.
 */
#include "DataModelVOLT.h"

DataModelVOLT::DataModelVOLT(QList<Column *> columns, QObject *parent)
    : DataModel(DMMData::dmVOLT, std::move(columns), parent)
{
}
