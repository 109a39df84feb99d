#pragma once

#include "DMMData.h"
#include "ExportProgress.h"
#include "ExportStatus.h"
#include "RecordFileWriter.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <functional>

// Writes a set of records, live or stored, to a file for other programs (RecordFileWriter:
// nothing half-written), read a chunk at a time. The window's table and a kept session
// share it.
class RecordExport
{
public:
    struct Entry
    {
        QSharedPointer<DMMData> record;
        bool stored = false;
    };

    // The records [first, first + count); fewer only when they are gone (the table was
    // emptied), which fails the export.
    using Reader = std::function<QVector<Entry>(qint64 first, int count)>;

    static bool write(const QString &fileName, RecordFileWriter::Format format,
                      const QVector<Entry> &records, QString *error = nullptr);
    // total records, read through read a chunk at a time and written as they come.
    static ExportStatus write(RecordFileWriter &writer, const QString &fileName,
                              RecordFileWriter::Format format, qint64 total, const Reader &read,
                              ExportProgress &progress, QString *error = nullptr);

    static constexpr int ChunkRows = 4096;
};
