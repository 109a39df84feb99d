/*
 * Streams records from a reader callback into a file writer, one chunk at a time. The overload
 * taking a vector wraps it in such a reader with a progress that reports to nobody. The other
 * opens the writer, then reads, converts and writes chunk after chunk, and commits last; a failure
 * or a stop returns before commit() is reached.
 */
#include "RecordExport.h"

#include "RecordValues.h"

bool RecordExport::write(const QString &fileName, RecordFileWriter::Format format,
                         const QVector<Entry> &records, QString *error)
{
    RecordFileWriter writer;
    ExportProgress quiet;
    const auto read = [&records](qint64 first, int count) {
        return records.mid(int(first), count);
    };
    return write(writer, fileName, format, records.size(), read, quiet, error).ok();
}

ExportStatus RecordExport::write(RecordFileWriter &writer, const QString &fileName,
                                 RecordFileWriter::Format format, qint64 total,
                                 const Reader &read, ExportProgress &progress, QString *error)
{
    ExportStatus status;
    RecordValues values;
    const auto fail = [&](ExportStatus::Outcome outcome) {
        status.outcome = outcome;
        // A cancelled export leaves *error untouched.
        if (outcome == ExportStatus::Failed && error)
            *error = writer.errorString();
        return status;
    };
    if (!writer.open(fileName, format))
        return fail(ExportStatus::Failed);
    progress.start(total);
    const bool withCells = format == RecordFileWriter::JsonLines;
    qint64 seq = 0;
    for (qint64 first = 0; first < total; first += ChunkRows) {
        const int count = int(qMin<qint64>(ChunkRows, total - first));
        const QVector<Entry> chunk = read(first, count);
        if (chunk.size() != count)
            return fail(ExportStatus::Failed);
        for (int i = 0; i < count; ++i) {
            // Tells the rows before this one; the full total is left to finish().
            if (!progress.step(first + i))
                return fail(ExportStatus::Cancelled);
            const Entry &entry = chunk.at(i);
            // An entry without a record is skipped and takes no number: with the second of three
            // empty, the others get 1 and 2, and status.rows is 2.
            if (entry.record && !writer.write(++seq, values.view(entry.record, entry.stored, withCells)))
                return fail(ExportStatus::Failed);
        }
    }
    // A stop that came during the last rows still counts here, before the commit.
    if (!progress.finish())
        return fail(ExportStatus::Cancelled);
    if (!writer.commit())
        return fail(ExportStatus::Failed);
    status.outcome = ExportStatus::Written;
    status.rows = seq;
    status.sheets = writer.sheetCount();
    return status;
}
