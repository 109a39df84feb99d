#include "TableExport.h"

#include "CsvTableWriter.h"
#include "DataModel.h"
#include "ExportFormats.h"
#include "ExportProgress.h"
#include "ExportProgressDialog.h"
#include "FileDialogs.h"
#include "ModeColumns.h"
#include "MyDMM.h"
#include "RecordExport.h"
#include "Utils.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

TableExport::TableExport(QWidget *dialogParent, MyDMM *link)
    : QObject(dialogParent), m_parent(dialogParent), m_link(link)
{
}

void TableExport::windowClosing()
{
    m_closing = true;
    cancel();
}

QString TableExport::sheetsMessage(qint64 rows, int sheets)
{
    return tr("The table has %L1 rows, more than a sheet holds: it continues on %2 sheets.")
        .arg(rows)
        .arg(sheets);
}

void TableExport::cancel()
{
    if (m_progress)
        m_progress->stop();
}

void TableExport::run(const std::function<DataModel *()> &tableOnShow)
{
    if (m_running)
        return;
    m_running = true;
    m_closing = false;
    const QPointer<TableExport> alive(this);
    const auto gone = [&alive] { return alive.isNull(); };

    m_link->setPause(true);
    // Let what is already queued land first.
    Utils::delayMs(500, 10);
    if (gone())
        return;
    QString fileName;
    ExportFormats::Kind kind = ExportFormats::TableCsv;
    if (!m_closing) {
        // The name proposed after the table on show now; the operator may still switch.
        const DataModel *shown = tableOnShow();
        const QString mode = shown ? DMMData::modeText(shown->modeColumns().mode()) : QString();
        fileName = FileDialogs::askRecordsName(m_parent, ExportFormats::filters(false), mode,
                                               QDateTime::currentDateTime(), &kind);
        if (gone())
            return;
    }
    if (!fileName.isEmpty() && !m_closing) {
        DataModel *model = tableOnShow();
        const ExportStatus status = model ? write(model, kind, fileName) : ExportStatus();
        if (gone())
            return;
        // Cancelled, or the window closed meanwhile: nothing more to say.
        if (status.outcome != ExportStatus::Cancelled && !m_closing) {
            if (status.ok() && status.sheets > 1) {
                QMessageBox::information(m_parent, QString(),
                                         sheetsMessage(status.rows, status.sheets));
                if (gone())
                    return;
            }
            FileDialogs::reportCsv(m_parent, status.ok(), fileName);
            if (gone())
                return;
        }
    }
    m_link->setPause(false);
    m_running = false;
}

ExportStatus TableExport::write(DataModel *model, ExportFormats::Kind kind,
                                const QString &fileName)
{
    const QPointer<TableExport> alive(this);
    // Owned by the window too: should it go, the dialog goes with it.
    const QPointer<ExportProgressDialog> dialog = new ExportProgressDialog(m_parent);
    ExportProgress progress([dialog](qint64 done, qint64 total) {
        return dialog && dialog->report(done, total);
    });
    m_progress = &progress;
    const QPointer<DataModel> table(model);
    ExportStatus status;
    if (kind == ExportFormats::TableCsv) {
        // The table as shown.
        status = CsvTableWriter::write(model, fileName, progress);
    } else {
        // Its records as numbers for other programs, a chunk of rows at a time.
        const bool stored = model->isStored();
        const auto read = [table, stored](qint64 first, int count) {
            QVector<RecordExport::Entry> entries;
            if (!table)
                return entries;
            const QVector<QSharedPointer<DMMData>> records = table->records(int(first), count);
            entries.reserve(records.size());
            for (const QSharedPointer<DMMData> &record : records) {
                // A row the store cannot read back: a file without it would be a wrong one.
                if (!record)
                    return QVector<RecordExport::Entry>();
                entries.append({record, stored});
            }
            return entries;
        };
        RecordFileWriter writer;
        status = RecordExport::write(writer, fileName, ExportFormats::recordFormat(kind),
                                     model->rowCount(), read, progress);
    }
    if (alive)
        m_progress = nullptr;
    delete dialog.data();
    return status;
}
