#include "TableViews.h"

#include "ui_TemplateWindow.h"

#include "DataModel.h"
#include "DisplayPacer.h"
#include "RowHeader.h"
#include "TableCellDelegate.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

TableViews::TableViews(Ui::TemplateWindow *form, DisplayPacer *pacer, QObject *parent)
    : QObject(parent), m_form(form), m_pacer(pacer)
{
}

void TableViews::setUp()
{
    QTableView *live = m_form->tv1;
    live->setVerticalHeader(new RowHeader(live));
    m_form->tvStored->setVerticalHeader(new RowHeader(m_form->tvStored));
    // Both tables repaint their visible rows at every refresh of a running test.
    live->setItemDelegate(new TableCellDelegate(live));
    m_form->tvStored->setItemDelegate(new TableCellDelegate(m_form->tvStored));
    live->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    live->horizontalHeader()->setSectionsClickable(false);
    live->setSelectionBehavior(QAbstractItemView::SelectRows);

    for (const auto &button : storedButtons())
        button.first->setProperty("StoredMode", static_cast<int>(button.second));
}

QList<QPair<QPushButton *, DMMData::DataMode>> TableViews::storedButtons() const
{
    Ui::TemplateWindow *ui = m_form;
    return {
        {ui->btnStoredIR, DMMData::dmIR},     {ui->btnStoredTime, DMMData::dmTime},
        {ui->btnStoredPI, DMMData::dmPI},     {ui->btnStoredDAR, DMMData::dmDAR},
        {ui->btnStoredCOMP, DMMData::dmCOMP}, {ui->btnStoredCAP, DMMData::dmCAP},
        {ui->btnStoredVOLT, DMMData::dmVOLT}, {ui->btnStoredRES, DMMData::dmRES},
    };
}

bool TableViews::livePageShown() const
{
    return m_form->tabWgTV->currentIndex() == LivePage;
}

void TableViews::bringStoredForward(DMMData::DataMode mode)
{
    {
        const QSignalBlocker blocker(m_form->tabWgTV);
        m_form->tabWgTV->setCurrentIndex(StoredPage);
    }
    for (const auto &button : storedButtons()) {
        if (button.second == mode) {
            const QSignalBlocker blocker(button.first);
            button.first->setChecked(true);
        }
    }
}

int TableViews::partOf(const QTableView *view) const
{
    return view == m_form->tv1 ? DisplayPacer::LiveTable : DisplayPacer::StoredTable;
}

void TableViews::bindSoon(QTableView *view)
{
    m_pacer->request(partOf(view));
}

void TableViews::hold(QTableView *view)
{
    // Only these parts: they paint their whole area, so nothing behind them is repainted
    // when they are let go.
    if (m_pacer->isQuiet() || !view->viewport()->updatesEnabled())
        return;
    for (QWidget *part : heldParts(view))
        part->setUpdatesEnabled(false);
    // Each new row would also have the table laid out at the next turn of the event loop,
    // and the row header then recomputes the position of every row: readings would cost
    // more the longer the table. The refresh has it laid out once.
    if (QObject::disconnect(view->verticalHeader(), SIGNAL(sectionCountChanged(int,int)), view,
                            SLOT(rowCountChanged(int,int))))
        m_layoutHeld.insert(view);
}

QList<QWidget *> TableViews::heldParts(QTableView *view)
{
    // The scroll bars with the boxes that hold them: both boxes, and a horizontal bar once
    // the table is wider than its view, are laid out again at every row.
    return {view->viewport(), view->verticalHeader()->viewport(),
            view->verticalScrollBar()->parentWidget(), view->horizontalScrollBar()->parentWidget()};
}

void TableViews::scrollToBottomSoon(QTableView *view)
{
    // Scrolling lays the table out, and the row header then recomputes the position of
    // every row: done for every reading, each reading of a long test would cost more than
    // the one before.
    m_scrollPending.insert(view);
    m_pacer->request(partOf(view));
}

void TableViews::refresh(int parts, DataModel *live, DataModel *stored)
{
    if (parts & DisplayPacer::LiveTable)
        show(m_form->tv1, live);
    if (parts & DisplayPacer::StoredTable)
        show(m_form->tvStored, stored);
}

void TableViews::show(QTableView *view, DataModel *model)
{
    if (m_layoutHeld.remove(view)) {
        QHeaderView *header = view->verticalHeader();
        connect(header, SIGNAL(sectionCountChanged(int,int)), view, SLOT(rowCountChanged(int,int)),
                Qt::UniqueConnection);
        // What the rows held back would have asked for: a layout, now or once shown.
        QMetaObject::invokeMethod(view, "rowCountChanged", Q_ARG(int, header->count()),
                                  Q_ARG(int, header->count()));
    }
    if (view->model() != model) {
        view->setModel(model);
        // Number, date-and-time and mode columns; the others keep the view's default width.
        view->setColumnWidth(0, 50);
        view->setColumnWidth(1, 160);
        view->setColumnWidth(2, 50);
    }
    if (m_scrollPending.remove(view))
        view->scrollToBottom();
    if (!view->viewport()->updatesEnabled()) {
        for (QWidget *part : heldParts(view))
            part->setUpdatesEnabled(true);
    }
}
