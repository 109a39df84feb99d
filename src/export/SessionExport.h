#pragma once

#include "ExportPipeline.h"
#include "ExportProgress.h"
#include "ExportStatus.h"
#include "RecordFileWriter.h"

#include <QString>

class SessionStore;

// Writes a kept session's records to a file for other programs as they are read back, a
// chunk of frames at a time: `orvanta-cli export` and the window's Sessions dialog share
// it. The text formats go through the export pipeline: the workers read their chunks of
// frames on connections of their own, decode and format them, the file is written in order.
// A workbook is written as the next chunk is read and decoded on a second thread.
class SessionExport
{
public:
    // rowsOnly: only the frames that became table rows. The frames present at the start
    // are written; a session still recorded goes on growing behind the export.
    static ExportStatus write(SessionStore &store, qint64 sessionId, bool rowsOnly,
                              RecordFileWriter &writer, const QString &fileName,
                              RecordFileWriter::Format format, ExportProgress &progress,
                              QString *error = nullptr,
                              const ExportPipeline &pipeline = ExportPipeline());
};
