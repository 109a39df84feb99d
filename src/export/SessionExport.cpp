#include "SessionExport.h"

#include "RecordValues.h"
#include "SessionRecordReader.h"
#include "SessionStore.h"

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
    QVector<SessionRecordReader::Record> records;
    qint64 done = 0;
    while (reader.next(records)) {
        for (const SessionRecordReader::Record &record : qAsConst(records)) {
            if (!progress.step(done))
                return fail(ExportStatus::Cancelled, QString());
            if (!writer.write(++done, values.view(record.data, record.stored)))
                return fail(ExportStatus::Failed, writer.errorString());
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
