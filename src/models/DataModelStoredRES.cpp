/*
 * Builds the live dmRES table, then marks its rows as stored.
 */
#include "DataModelStoredRES.h"

DataModelStoredRES::DataModelStoredRES(QList<Column *> columns, QObject *parent)
    : DataModelRES(std::move(columns), parent)
{
    markStored();
}
