#include "SessionExport.h"

#include "AnalysisCsvWriter.h"
#include "FrameDecoder.h"
#include "JsonLinesWriter.h"
#include "RecordValues.h"
#include "SessionRecordReader.h"
#include "SessionReplayer.h"
#include "SessionStore.h"
#include "StoreReader.h"

#include <future>
#include <mutex>
#include <vector>

namespace {

// An export that ended without its file; only a failure has a reason to give.
ExportStatus notWritten(ExportStatus::Outcome outcome, const QString &why, QString *error)
{
    ExportStatus status;
    status.outcome = outcome;
    if (outcome == ExportStatus::Failed && error)
        *error = why;
    return status;
}

// What one worker keeps from chunk to chunk: its connection (none when the store's file
// cannot be opened again, then the records are read on the exporting thread), its decoder
// and its cell tables.
struct Worker
{
    std::unique_ptr<StoreReader> reader;
    SessionReplayer decoder;
    RecordValues values;
};

struct Session
{
    qint64 id = 0;
    bool rowsOnly = false;
    RecordFileWriter::Format format = RecordFileWriter::AnalysisCsv;
    std::vector<std::unique_ptr<Worker>> workers;
    std::mutex errorMutex;
    QString error; // why a chunk could not be read
};

// The frames [firstSeq, lastSeq] of a session: read and decoded by a worker on its own
// connection, or already read here and decoded on the exporting thread.
class SessionChunk : public ExportChunk
{
public:
    SessionChunk(Session &session, qint64 firstSeq, qint64 lastSeq)
        : m_session(session), m_firstSeq(firstSeq), m_lastSeq(lastSeq)
    {
    }

    // Set when the records were read here.
    bool readAlready = false;
    QVector<SessionRecordReader::Record> records;

    qint64 prepare(int worker) override
    {
        if (readAlready)
            return records.size();
        Worker &w = *m_session.workers[size_t(worker)];
        QVector<StoredFrame> frames;
        QString error;
        if (!w.reader->frames(m_session.id, m_firstSeq, m_lastSeq, -1, &frames, &error)) {
            const std::lock_guard<std::mutex> lock(m_session.errorMutex);
            m_session.error = error;
            return -1;
        }
        records.reserve(frames.size());
        for (const StoredFrame &frame : qAsConst(frames)) {
            if (m_session.rowsOnly && !frame.row)
                continue;
            SessionRecordReader::Record record;
            record.data = w.decoder.decode(frame);
            if (!record.data)
                continue;
            record.stored = FrameDecoder::frameType(frame.bytes) == FrameDecoder::StoredFrame;
            records.append(record);
        }
        return records.size();
    }

    QByteArray text(int worker, qint64 firstRow) override
    {
        RecordValues &values = m_session.workers[size_t(worker)]->values;
        const bool json = m_session.format == RecordFileWriter::JsonLines;
        QByteArray out;
        out.reserve(records.size() * (json ? 480 : 160));
        qint64 seq = firstRow;
        for (const SessionRecordReader::Record &record : qAsConst(records)) {
            const RecordView view = values.view(record.data, record.stored, json);
            out += json ? JsonLinesWriter::line(seq++, view) : AnalysisCsvWriter::line(seq++, view);
        }
        records.clear();
        return out;
    }

private:
    Session &m_session;
    const qint64 m_firstSeq;
    const qint64 m_lastSeq;
};

// The text formats through the pipeline: every frame present at the start, in chunks of
// seq numbers, each worker reading its chunks on a read-only connection of its own.
ExportStatus writeText(SessionStore &store, qint64 sessionId, bool rowsOnly,
                       RecordFileWriter &writer, const QString &fileName,
                       RecordFileWriter::Format format, ExportProgress &progress, QString *error,
                       const ExportPipeline &pipeline)
{
    // The reader first: it writes what the store holds pending and counts the rows.
    SessionRecordReader reader(store, sessionId, rowsOnly, pipeline.chunkRows());
    if (reader.failed())
        return notWritten(ExportStatus::Failed, store.errorString(), error);
    const qint64 lastSeq = reader.lastSeq();
    Session session;
    session.id = sessionId;
    session.rowsOnly = rowsOnly;
    session.format = format;
    bool ownReaders = true;
    for (int w = 0; w < pipeline.workers(); ++w) {
        auto worker = std::make_unique<Worker>();
        worker->reader = std::make_unique<StoreReader>(store.path());
        QVector<StoredFrame> none;
        QString why;
        ownReaders = ownReaders && worker->reader->isValid()
            && worker->reader->frames(sessionId, 0, 0, 1, &none, &why);
        session.workers.push_back(std::move(worker));
    }
    if (!writer.open(fileName, format))
        return notWritten(ExportStatus::Failed, writer.errorString(), error);
    progress.start(reader.total());
    qint64 nextSeq = 1;
    const auto next = [&](std::unique_ptr<ExportChunk> *chunk) {
        if (ownReaders) {
            if (nextSeq > lastSeq)
                return true;
            const qint64 last = qMin(lastSeq, nextSeq + pipeline.chunkRows() - 1);
            *chunk = std::make_unique<SessionChunk>(session, nextSeq, last);
            nextSeq = last + 1;
            return true;
        }
        auto read = std::make_unique<SessionChunk>(session, 0, 0);
        read->readAlready = true;
        // A chunk may hold no rows at all; the end is when nothing is left to read.
        while (read->records.isEmpty() && reader.next(read->records)) {
        }
        if (reader.failed())
            return false;
        if (!read->records.isEmpty())
            *chunk = std::move(read);
        return true;
    };
    const auto write = [&writer](const QByteArray &text) { return writer.writeText(text); };
    qint64 done = 0;
    const ExportStatus::Outcome outcome = pipeline.run(next, write, progress, &done);
    if (outcome == ExportStatus::Cancelled)
        return notWritten(ExportStatus::Cancelled, QString(), error);
    if (outcome != ExportStatus::Written) {
        QString why = writer.errorString();
        if (why.isEmpty())
            why = session.error.isEmpty() ? store.errorString() : session.error;
        return notWritten(ExportStatus::Failed, why, error);
    }
    if (!progress.finish())
        return notWritten(ExportStatus::Cancelled, QString(), error);
    if (!writer.commit())
        return notWritten(ExportStatus::Failed, writer.errorString(), error);
    ExportStatus status;
    status.outcome = ExportStatus::Written;
    status.rows = done;
    status.sheets = writer.sheetCount();
    return status;
}

} // namespace

ExportStatus SessionExport::write(SessionStore &store, qint64 sessionId, bool rowsOnly,
                                  RecordFileWriter &writer, const QString &fileName,
                                  RecordFileWriter::Format format, ExportProgress &progress,
                                  QString *error, const ExportPipeline &pipeline)
{
    if (format != RecordFileWriter::Xlsx)
        return writeText(store, sessionId, rowsOnly, writer, fileName, format, progress, error, pipeline);
    // A workbook is written a cell at a time by its library: read ahead on one thread.
    SessionRecordReader reader(store, sessionId, rowsOnly);
    if (reader.failed())
        return notWritten(ExportStatus::Failed, store.errorString(), error);
    if (!writer.open(fileName, format))
        return notWritten(ExportStatus::Failed, writer.errorString(), error);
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
                return notWritten(ExportStatus::Cancelled, QString(), error);
            }
            if (!writer.write(++done, values.view(record.data, record.stored, withCells))) {
                stopReading();
                return notWritten(ExportStatus::Failed, writer.errorString(), error);
            }
        }
    }
    if (reader.failed())
        return notWritten(ExportStatus::Failed, store.errorString(), error);
    if (!progress.finish())
        return notWritten(ExportStatus::Cancelled, QString(), error);
    if (!writer.commit())
        return notWritten(ExportStatus::Failed, writer.errorString(), error);
    ExportStatus status;
    status.outcome = ExportStatus::Written;
    status.rows = done;
    status.sheets = writer.sheetCount();
    return status;
}
