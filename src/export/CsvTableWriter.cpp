#include "CsvTableWriter.h"

#include "DataModel.h"
#include "RecordReader.h"
#include "RecordSource.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>
#include <QVariant>

#include <memory>
#include <vector>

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
// Rows of any other model between two checks that the rows are still there.
constexpr int Chunk = 4096;

// The lines of rows [first, first + records.size()), with the texts the table shows; a row
// the store cannot read shows empty cells, as in the table.
QString readingLines(const DataModel *model, int first, const Records &records, int columns)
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
    return text;
}

using Readers = std::vector<std::unique_ptr<RecordReader>>;

// One chunk of a table of readings. The model is read on the exporting thread only: the keys
// of its rows (or, when its source reads on that thread alone, the records themselves). The
// workers read the keys with readers of their own and write the texts of the table's cells,
// which read nothing the exporting thread changes.
class TableChunk : public ExportChunk
{
public:
    TableChunk(const DataModel *model, int first, int columns, QTextCodec *codec, Readers *readers)
        : m_model(model), m_first(first), m_columns(columns), m_codec(codec), m_readers(readers)
    {
    }

    Records records;
    QVector<quint64> keys; // empty once every record is in records

    qint64 prepare(int worker) override
    {
        if (!keys.isEmpty()) {
            QVector<quint64> wanted;
            QVector<int> at;
            for (int i = 0; i < keys.size(); ++i) {
                if (keys.at(i) != 0) {
                    wanted.append(keys.at(i));
                    at.append(i);
                }
            }
            const Records read = wanted.isEmpty() ? Records() : (*m_readers)[size_t(worker)]->fetch(wanted);
            for (int i = 0; i < at.size() && i < read.size(); ++i)
                records[at.at(i)] = read.at(i);
            keys.clear();
        }
        return records.size();
    }

    QByteArray text(int, qint64) override
    {
        const QByteArray bytes = m_codec->fromUnicode(readingLines(m_model, m_first, records, m_columns));
        records.clear();
        return bytes;
    }

private:
    const DataModel *m_model;
    const int m_first;
    const int m_columns;
    QTextCodec *m_codec;
    Readers *m_readers;
};

// A table of readings goes through the export pipeline: its keys are read here a chunk at a
// time, the records read back and the lines formatted on worker threads, written in order.
ExportStatus::Outcome writeReadings(const DataModel *model, int rows, QIODevice *device,
                                    ExportProgress &progress, const ExportPipeline &pipeline)
{
    const int columns = model->columnCount(QModelIndex());
    // The codec a QTextStream on the device would write with.
    QTextCodec *codec = QTextCodec::codecForLocale();
    Readers readers;
    if (const RecordSource *source = model->recordSource()) {
        for (int w = 0; w < pipeline.workers(); ++w) {
            std::unique_ptr<RecordReader> reader = source->reader();
            if (!reader) {
                readers.clear();
                break;
            }
            readers.push_back(std::move(reader));
        }
    }
    int first = 0;
    const auto next = [&](std::unique_ptr<ExportChunk> *chunk) {
        // Rows gone from under the export (the table was emptied) cannot be written.
        if (model->rowCount(QModelIndex()) < rows)
            return false;
        if (first >= rows)
            return true;
        const int count = qMin(pipeline.chunkRows(), rows - first);
        auto table = std::make_unique<TableChunk>(model, first, columns, codec, &readers);
        if (readers.empty())
            table->records = model->records(first, count); // one read of the source, here
        else
            table->keys = model->keys(first, count, &table->records);
        first += count;
        *chunk = std::move(table);
        return true;
    };
    const auto write = [&](const QByteArray &text) {
        return model->rowCount(QModelIndex()) >= rows && device->write(text) == text.size();
    };
    const ExportStatus::Outcome outcome = pipeline.run(next, write, progress);
    if (outcome != ExportStatus::Written)
        return outcome;
    return model->rowCount(QModelIndex()) < rows ? ExportStatus::Failed : ExportStatus::Written;
}

ExportStatus::Outcome writeCsv(QAbstractTableModel *model, QIODevice *device,
                               ExportProgress &progress, const ExportPipeline &pipeline)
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
        stream.flush();
        if (stream.status() != QTextStream::Ok)
            return ExportStatus::Failed;
        const ExportStatus::Outcome outcome = writeReadings(readings, rows, device, progress, pipeline);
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
                                   ExportProgress &progress, const ExportPipeline &pipeline)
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
        status.outcome = writeCsv(model, &file, progress, pipeline);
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
    status.outcome = writeCsv(model, &file, progress, pipeline);
    if (!status.ok()) {
        file.cancelWriting();
        return status;
    }
    if (!file.commit())
        status.outcome = ExportStatus::Failed;
    return status;
}
