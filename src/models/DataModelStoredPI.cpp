/*
 * Builds the live dmPI table, then marks its rows as stored.
 */
#include "DataModelStoredPI.h"

DataModelStoredPI::DataModelStoredPI(QList<Column *> columns, QObject *parent)
    : DataModelPI(std::move(columns), parent)
{
    markStored();
}
