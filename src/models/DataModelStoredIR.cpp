/*
 * Builds the live dmIR table, then marks its rows as stored.
 */
#include "DataModelStoredIR.h"

DataModelStoredIR::DataModelStoredIR(QList<Column *> columns, QObject *parent)
    : DataModelIR(std::move(columns), parent)
{
    markStored();
}
