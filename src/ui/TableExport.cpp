#include "TableExport.h"

#include "FileDialogs.h"
#include "MyDMM.h"
#include "DataModel.h"
#include "ExportFormats.h"
#include "ModeColumns.h"
#include "RecordExport.h"
#include "Utils.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

TableExport::TableExport(QWidget *dialogParent, MyDMM *link)
    : QObject(dialogParent), m_parent(dialogParent), m_link(link)
{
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
        FileDialogs::reportCsv(m_parent, model && write(model, kind, fileName), fileName);
        if (gone())
            return;
    }
    m_link->setPause(false);
    m_running = false;
}

bool TableExport::write(DataModel *model, ExportFormats::Kind kind, const QString &fileName)
{
    // The table as shown, or its records as numbers for other programs.
    if (kind == ExportFormats::TableCsv)
        return Utils::exportToCSV(model, fileName);
    QVector<RecordExport::Entry> records;
    for (const QSharedPointer<DMMData> &record : model->getData())
        records.append({record, model->isStored()});
    return RecordExport::write(fileName, ExportFormats::recordFormat(kind), records);
}
