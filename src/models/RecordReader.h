#pragma once

#include "DMMData.h"

#include <QSharedPointer>
#include <QVector>

// Reads a record source's keys on a thread of its own, beside the source and without touching
// it (the workers of an export): each worker has its own reader.
class RecordReader
{
public:
    virtual ~RecordReader() = default;
    // As RecordSource::fetch: the records of the keys in their order, null where one cannot
    // be read.
    virtual QVector<QSharedPointer<DMMData>> fetch(const QVector<quint64> &keys) = 0;
};
