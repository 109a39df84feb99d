/*
 * Passes the caller's columns to the common table, fixing mode dmPI.
 */
#include "DataModelPI.h"

DataModelPI::DataModelPI(QList<Column *> columns, QObject *parent)
    : DataModel(DMMData::dmPI, std::move(columns), parent)
{
}
