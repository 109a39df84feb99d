#pragma once

#include "ExportProgress.h"
#include "ExportStatus.h"
#include "RecordFileWriter.h"

#include <QString>

class SessionStore;

// Writes a kept session's records to a file for other programs as they are read back, a
// chunk of frames at a time: `orvanta-cli export` and the window's Sessions dialog share
// it. While the file is written the next chunk is read and decoded on a second thread.
class SessionExport
{
public:
    // rowsOnly: only the frames that became table rows. The frames present at the start
    // are written; a session still recorded goes on growing behind the export.
    static ExportStatus write(SessionStore &store, qint64 sessionId, bool rowsOnly,
                              RecordFileWriter &writer, const QString &fileName,
                              RecordFileWriter::Format format, ExportProgress &progress,
                              QString *error = nullptr);
};
