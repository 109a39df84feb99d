#pragma once

#include "RecordReader.h"
#include "SessionReplayer.h"
#include "StoreReader.h"

// Reads the keys of a StoreRecordSource on a thread of its own: its own read-only connection
// to the store's file and its own decoder, the frames chosen as the source chooses them.
class StoreKeyReader : public RecordReader
{
public:
    explicit StoreKeyReader(const QString &storePath);

    // The file opened and a query on it answered.
    bool isValid() const { return m_valid; }

    QVector<QSharedPointer<DMMData>> fetch(const QVector<quint64> &keys) override;

private:
    StoreReader m_reader;
    SessionReplayer m_decoder;
    bool m_valid = false;
};
