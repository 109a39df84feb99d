#include "CsvTableWriter.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QVariant>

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
    for (int row = 0; row < rows; ++row) {
        if (!progress.step(row))
            return ExportStatus::Cancelled;
        // Rows gone from under the export (the table was emptied) cannot be written.
        if (row == 0 || row % 4096 == 0) {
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
