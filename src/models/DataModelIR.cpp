/*
 * Passes the caller's columns to the common table, fixing mode dmIR.
 */
#include "DataModelIR.h"

DataModelIR::DataModelIR(QList<Column *> columns, QObject *parent)
    : DataModel(DMMData::dmIR, std::move(columns), parent)
{
}
