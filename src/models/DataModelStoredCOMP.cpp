/*
 * Builds the live dmCOMP table, then marks its rows as stored.
 */
#include "DataModelStoredCOMP.h"

DataModelStoredCOMP::DataModelStoredCOMP(QList<Column *> columns, QObject *parent)
    : DataModelCOMP(std::move(columns), parent)
{
    markStored();
}
