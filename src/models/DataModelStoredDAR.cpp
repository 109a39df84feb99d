/*
 * Builds the live dmDAR table, then marks its rows as stored.
 */
#include "DataModelStoredDAR.h"

DataModelStoredDAR::DataModelStoredDAR(QList<Column *> columns, QObject *parent)
    : DataModelDAR(std::move(columns), parent)
{
    markStored();
}
