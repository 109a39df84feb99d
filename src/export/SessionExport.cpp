#include "SessionExport.h"

#include "RecordValues.h"
#include "SessionRecordReader.h"
#include "SessionStore.h"

#include <future>

ExportStatus SessionExport::write(SessionStore &store, qint64 sessionId, bool rowsOnly,
                                  RecordFileWriter &writer, const QString &fileName,
                                  RecordFileWriter::Format format, ExportProgress &progress,
                                  QString *error)
{
    ExportStatus status;
    SessionRecordReader reader(store, sessionId, rowsOnly);
    if (reader.failed()) {
        if (error)
            *error = store.errorString();
        return status;
    }
    const auto fail = [&](ExportStatus::Outcome outcome, const QString &why) {
        status.outcome = outcome;
        if (outcome == ExportStatus::Failed && error)
            *error = why;
        return status;
    };
    if (!writer.open(fileName, format))
        return fail(ExportStatus::Failed, writer.errorString());
    progress.start(reader.total());
    RecordValues values;
    const bool withCells = format == RecordFileWriter::JsonLines;
    using Chunk = QVector<SessionRecordReader::Record>;
    // The next chunk is read and decoded on a second thread while this one is written.
    const auto readAhead = [&reader] {
        return std::async(std::launch::async, [&reader] {
            Chunk chunk;
            return reader.next(chunk) ? chunk : Chunk();
        });
    };
    std::future<Chunk> pending = readAhead();
    // A reader still running must finish before the reader goes.
    const auto stopReading = [&pending] {
        if (pending.valid())
            pending.wait();
    };
    qint64 done = 0;
    for (;;) {
        const Chunk records = pending.get();
        // A chunk may hold no rows at all; the end is when nothing is left to read.
        if (records.isEmpty() && !reader.hasMore())
            break;
        pending = readAhead();
        for (const SessionRecordReader::Record &record : records) {
            if (!progress.step(done)) {
                stopReading();
                return fail(ExportStatus::Cancelled, QString());
            }
            if (!writer.write(++done, values.view(record.data, record.stored, withCells))) {
                stopReading();
                return fail(ExportStatus::Failed, writer.errorString());
            }
        }
    }
    if (reader.failed())
        return fail(ExportStatus::Failed, store.errorString());
    if (!progress.finish())
        return fail(ExportStatus::Cancelled, QString());
    if (!writer.commit())
        return fail(ExportStatus::Failed, writer.errorString());
    status.outcome = ExportStatus::Written;
    status.rows = done;
    status.sheets = writer.sheetCount();
    return status;
}
