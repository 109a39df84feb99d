#include "CsvTableWriter.h"

#include "DataModel.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QVariant>

#include <future>

namespace {

bool needsQuotes(const QString &field)
{
    for (const QChar c : field) {
        const ushort u = c.unicode();
        if (u == ',' || u == '"' || u == '\n' || u == '\r')
            return true;
    }
    return false;
}

// Ordinary fields go out untouched; only a field that would break the line
// structure is quoted, with its quotes doubled.
void appendField(QString &line, const QString &field)
{
    if (!needsQuotes(field)) {
        line += field;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar c : field) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

using Records = QVector<QSharedPointer<DMMData>>;
constexpr int Chunk = 4096;

// The lines of rows [first, first + records.size()), with the texts the table shows; a row
// the store cannot read shows empty cells, as in the table. The records are let go here.
QString readingLines(const DataModel *model, int first, Records records, int columns)
{
    QString text;
    text.reserve(records.size() * 96);
    for (int i = 0; i < records.size(); ++i) {
        DMMData *record = records.at(i).data();
        for (int column = 0; column < columns; ++column) {
            if (record)
                appendField(text, model->cellText(first + i, *record, column));
            text += QLatin1Char(',');
        }
        if (columns > 0)
            text.chop(1);
        text += QLatin1Char('\n');
    }
    records.clear();
    return text;
}

// A table of readings is read a chunk of records at a time (one read of its store, its
// page cache left alone). The next chunk is read while another thread writes the texts
// of the one before: reading and formatting cost about the same.
ExportStatus::Outcome writeReadings(const DataModel *model, int rows, QTextStream &stream,
                                    ExportProgress &progress)
{
    const int columns = model->columnCount(QModelIndex());
    std::future<QString> pending;
    int pendingFirst = 0;
    int pendingCount = 0;
    const auto writePending = [&]() {
        const QString text = pending.get();
        for (int row = pendingFirst; row < pendingFirst + pendingCount; ++row) {
            if (!progress.step(row))
                return false;
        }
        stream << text;
        return true;
    };
    for (int first = 0; first < rows; first += Chunk) {
        // Rows gone from under the export (the table was emptied) cannot be written.
        if (model->rowCount(QModelIndex()) < rows)
            return ExportStatus::Failed;
        const int count = qMin(Chunk, rows - first);
        Records records = model->records(first, count);
        if (pending.valid() && !writePending())
            return ExportStatus::Cancelled;
        pending = std::async(std::launch::async, readingLines, model, first, std::move(records),
                             columns);
        pendingFirst = first;
        pendingCount = count;
    }
    if (pending.valid() && !writePending())
        return ExportStatus::Cancelled;
    return model->rowCount(QModelIndex()) < rows ? ExportStatus::Failed : ExportStatus::Written;
}

ExportStatus::Outcome writeCsv(QAbstractTableModel *model, QIODevice *device,
                               ExportProgress &progress)
{
    QTextStream stream(device);
    // One buffer for every line; resize(0) keeps its capacity, clear() would not.
    QString line;
    line.reserve(256);

    for (int column = 0; column < model->columnCount(QModelIndex()); ++column) {
        appendField(line, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        line += QLatin1Char(',');
    }
    line.chop(1);
    stream << line << '\n';

    // Rows that arrive meanwhile are for the next export.
    const int rows = model->rowCount(QModelIndex());
    progress.start(rows);
    if (const DataModel *readings = qobject_cast<const DataModel *>(model)) {
        const ExportStatus::Outcome outcome = writeReadings(readings, rows, stream, progress);
        if (outcome != ExportStatus::Written)
            return outcome;
    } else {
        for (int row = 0; row < rows; ++row) {
            if (!progress.step(row))
                return ExportStatus::Cancelled;
            if (row % Chunk == 0) {
                if (model->rowCount(QModelIndex()) < rows)
                    return ExportStatus::Failed;
            }
            line.resize(0);
            for (int column = 0; column < model->columnCount(QModelIndex()); ++column) {
                appendField(line, model->data(model->index(row, column), Qt::DisplayRole).toString());
                line += QLatin1Char(',');
            }
            line.chop(1);
            stream << line << '\n';
        }
    }
    stream.flush();
    if (stream.status() != QTextStream::Ok)
        return ExportStatus::Failed;
    return progress.finish() ? ExportStatus::Written : ExportStatus::Cancelled;
}

} // namespace

bool CsvTableWriter::write(QAbstractTableModel *model, const QString &fileName)
{
    ExportProgress quiet;
    return write(model, fileName, quiet).ok();
}

ExportStatus CsvTableWriter::write(QAbstractTableModel *model, const QString &fileName,
                                   ExportProgress &progress)
{
    ExportStatus status;
    if (!model || fileName.isEmpty())
        return status;
    status.rows = model->rowCount(QModelIndex());

    // A device or pipe has no previous content to keep and must not be
    // replaced by a regular file, so it is written directly.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return status;
        status.outcome = writeCsv(model, &file, progress);
        if (status.ok() && (!file.flush() || file.error() != QFileDevice::NoError))
            status.outcome = ExportStatus::Failed;
        return status;
    }

    QSaveFile file(fileName);
    // A file that may be written in a folder where no new file may be created
    // is still written, in place, as it always could be.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return status;
    status.outcome = writeCsv(model, &file, progress);
    if (!status.ok()) {
        file.cancelWriting();
        return status;
    }
    if (!file.commit())
        status.outcome = ExportStatus::Failed;
    return status;
}
