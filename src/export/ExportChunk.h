#pragma once

#include <QByteArray>
#include <QtGlobal>

// One chunk of an export's rows as ExportPipeline works on it: made in order on the exporting
// thread, then read, decoded and formatted on a worker thread. `worker` (0 .. workers - 1)
// names the worker: a worker runs one chunk at a time, so whatever a chunk keeps per worker
// (a connection, a decoder) is never used by two threads at once.
class ExportChunk
{
public:
    virtual ~ExportChunk() = default;

    // Reads and decodes; the rows the chunk is going to write, -1 when it cannot be read.
    virtual qint64 prepare(int worker) = 0;
    // Then the bytes of those rows; firstRow is the number of the chunk's first row counted
    // over the whole export from 1, for formats that number what they write.
    virtual QByteArray text(int worker, qint64 firstRow) = 0;
};
