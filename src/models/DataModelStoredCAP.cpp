/*
 * Builds the live dmCAP table, then marks its rows as stored.
 */
#include "DataModelStoredCAP.h"

DataModelStoredCAP::DataModelStoredCAP(QList<Column *> columns, QObject *parent)
    : DataModelCAP(std::move(columns), parent)
{
    markStored();
}
