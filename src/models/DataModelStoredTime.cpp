/*
 * Builds the live dmTime table, then marks its rows as stored.
 */
#include "DataModelStoredTime.h"

DataModelStoredTime::DataModelStoredTime(QList<Column *> columns, QObject *parent)
    : DataModelTime(std::move(columns), parent)
{
    markStored();
}
