/*
 * Builds the live dmVOLT table, then marks its rows as stored.
 */
#include "DataModelStoredVOLT.h"

DataModelStoredVOLT::DataModelStoredVOLT(QList<Column *> columns, QObject *parent)
    : DataModelVOLT(std::move(columns), parent)
{
    markStored();
}
