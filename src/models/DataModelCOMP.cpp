/*
 * Passes the caller's columns to the common table, fixing mode dmCOMP.
 */
#include "DataModelCOMP.h"

DataModelCOMP::DataModelCOMP(QList<Column *> columns, QObject *parent)
    : DataModel(DMMData::dmCOMP, std::move(columns), parent)
{
}
