/*
 * Passes the caller's columns to the common table, fixing mode dmCAP.
 */
#include "DataModelCAP.h"

DataModelCAP::DataModelCAP(QList<Column *> columns, QObject *parent)
    : DataModel(DMMData::dmCAP, std::move(columns), parent)
{
}
