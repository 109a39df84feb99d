#pragma once

#include "DMMData.h"
#include "RecordFileWriter.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

// Writes a set of records, live or stored, to a file for other programs in one go
// (RecordFileWriter: nothing half-written). The window's table and a kept session share it.
class RecordExport
{
public:
    struct Entry
    {
        QSharedPointer<DMMData> record;
        bool stored = false;
    };

    static bool write(const QString &fileName, RecordFileWriter::Format format,
                      const QVector<Entry> &records, QString *error = nullptr);
};
