#include "TableExport.h"

#include "FileDialogs.h"
#include "MyDMM.h"
#include "DataModel.h"
#include "Utils.h"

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
    if (!m_closing) {
        fileName = FileDialogs::askCsvName(m_parent);
        if (gone())
            return;
    }
    if (!fileName.isEmpty() && !m_closing) {
        DataModel *model = tableOnShow();
        FileDialogs::reportCsv(m_parent, model && Utils::exportToCSV(model, fileName), fileName);
        if (gone())
            return;
    }
    m_link->setPause(false);
    m_running = false;
}
