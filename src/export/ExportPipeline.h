#pragma once

#include "ExportChunk.h"
#include "ExportProgress.h"
#include "ExportStatus.h"

#include <QByteArray>

#include <functional>
#include <memory>

// Runs an export over several threads with the rows kept in order: the exporting thread makes
// the chunks (cheap: which rows, which keys), worker threads read, decode and format them, and
// the exporting thread writes their texts in order and tells progress. At most a few chunks
// per worker are in flight, so memory does not grow with the rows. Stopped, it lets the
// workers finish the chunk in hand and writes nothing more; every worker is gone when run()
// returns.
class ExportPipeline
{
public:
    // The next chunk in *chunk, null once every row is in a chunk; false fails the export.
    using NextChunk = std::function<bool(std::unique_ptr<ExportChunk> *chunk)>;
    // Writes one chunk's text; false fails the export.
    using Write = std::function<bool(const QByteArray &text)>;

    // workers <= 0: defaultWorkers(); chunkRows: the rows (or frames) the chunk makers put in
    // one chunk; chunksInFlight <= 0: twice the workers and two.
    explicit ExportPipeline(int workers = 0, int chunkRows = DefaultChunkRows, int chunksInFlight = 0);

    // The processor's threads, at most MaxWorkers.
    static int defaultWorkers();
    static constexpr int MaxWorkers = 8;
    int workers() const { return m_workers; }
    static constexpr int DefaultChunkRows = 4096;
    int chunkRows() const { return m_chunkRows; }

    // Every chunk made by next, written by write in order; progress is told the rows
    // written after each chunk (start() is the caller's). *rows: the rows written.
    ExportStatus::Outcome run(const NextChunk &next, const Write &write, ExportProgress &progress,
                              qint64 *rows = nullptr) const;

private:
    int m_workers;
    int m_chunkRows;
    int m_inFlight;
};
