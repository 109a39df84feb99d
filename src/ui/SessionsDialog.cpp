/*
 * Lists the store's sessions and lets the operator open, annotate, delete or export one. reload()
 * fills the table and puts the session's id into every cell, so the actions find their session
 * through the selection and not through a row number. The buttons are enabled by that same
 * selection, and an edited note goes to the store at once. Opening only records the id and accepts
 * the dialog; showing the session is left to the caller.
 */
#include "SessionsDialog.h"

#include "DMMData.h"
#include "ExportFormats.h"
#include "ExportProgress.h"
#include "ExportProgressDialog.h"
#include "FileDialogs.h"
#include "SessionExport.h"
#include "SessionStore.h"
#include "TableExport.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels in the constructor and the texts in reload(), which are
// both placed by position. ColumnCount stays last, as it is the number of columns.
enum Column { ColNumber, ColStart, ColDuration, ColDevice, ColRows, ColNote, ColumnCount };

} // namespace

SessionsDialog::SessionsDialog(SessionStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_table(new QTableWidget(this))
{
    setWindowTitle(tr("Sessions"));
    setObjectName(QStringLiteral("SessionsDialog"));
    resize(860, 420);

    m_table->setObjectName(QStringLiteral("tableSessions"));
    m_table->setColumnCount(ColumnCount);
    m_table->setHorizontalHeaderLabels(
        {tr("No."), tr("Start"), tr("Duration"), tr("Device"), tr("Rows"), tr("Note")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers hold for the whole table; reload() takes the editable flag from every column
    // but Note.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::SelectedClicked);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("Close"));
    // Buttons with the action role do not close the dialog by themselves, so each handler decides
    // what happens to it.
    m_open = buttons->addButton(tr("Open"), QDialogButtonBox::ActionRole);
    m_delete = buttons->addButton(tr("Delete"), QDialogButtonBox::ActionRole);
    m_export = buttons->addButton(tr("Export..."), QDialogButtonBox::ActionRole);
    m_open->setObjectName(QStringLiteral("btnOpenSession"));
    m_delete->setObjectName(QStringLiteral("btnDeleteSession"));
    m_export->setObjectName(QStringLiteral("btnExportSession"));
    m_open->setToolTip(tr("Show the session's tables and chart instead of the instrument"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_open, &QPushButton::clicked, this, &SessionsDialog::openSelected);
    connect(m_delete, &QPushButton::clicked, this, &SessionsDialog::deleteSelected);
    connect(m_export, &QPushButton::clicked, this, &SessionsDialog::exportSelected);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &SessionsDialog::selectionChanged);
    // A double click on a note starts editing it, so it must not open the session as well.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column != ColNote)
            openSelected();
    });
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Putting items into the table sends this signal too. Without the flag, reload() would
        // write every note back to the store as it fills the rows.
        if (m_loading || item->column() != ColNote)
            return;
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        if (!m_store->setNote(id, item->text())) {
            QMessageBox::warning(this, QString(),
                                 tr("The note could not be saved: %1").arg(m_store->errorString()));
        }
    });
    reload();
}

QString SessionsDialog::rowsText(const SessionInfo &session)
{
    QStringList parts;
    for (auto it = session.rowsPerMode.constBegin(); it != session.rowsPerMode.constEnd(); ++it) {
        const QString mode = DMMData::modeText(static_cast<DMMData::DataMode>(it.key()));
        // A mode without a text is shown by its number: key 9 with 40 rows gives "9 40". Several
        // modes are joined with commas, in the order of their keys.
        parts << QStringLiteral("%1 %2").arg(mode.isEmpty() ? QString::number(it.key()) : mode)
                     .arg(it.value());
    }
    return parts.join(QStringLiteral(", "));
}

QString SessionsDialog::durationText(const SessionInfo &session)
{
    // A session the program never closed ends with its last frame.
    const qint64 end = session.endedMs >= 0 ? session.endedMs : session.lastFrameMs;
    // An end before the start gives an empty cell instead of a negative duration.
    if (end < session.startedMs)
        return QString();
    // Part seconds are cut off: 3,725,900 ms are 3725 s, shown as 1:02:05. Hours are neither
    // padded nor wrapped into days, so 90,000 s read 25:00:00.
    const qint64 seconds = (end - session.startedMs) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void SessionsDialog::reload()
{
    // Stays set until the rows are filled, so the itemChanged handler ignores everything put in
    // here.
    m_loading = true;
    m_sessions = m_store->sessions();
    m_table->clearContents();
    m_table->setRowCount(m_sessions.size());
    // Newest first: the session just recorded is the one looked for.
    for (int row = 0; row < m_sessions.size(); ++row) {
        // Counts back from the end of the list: with three sessions, row 0 takes index 2 and row 2
        // takes index 0. This relies on sessions() giving the oldest first.
        const SessionInfo &s = m_sessions.at(m_sessions.size() - 1 - row);
        const QString device = s.serial.isEmpty() ? s.devicePath
                                                  : QStringLiteral("%1 (%2)").arg(s.devicePath, s.serial);
        const QStringList texts{
            QString::number(s.id),
            QDateTime::fromMSecsSinceEpoch(s.startedMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            durationText(s), device, rowsText(s), s.note};
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            // Set on every column, so selectedSession() may take any selected cell and the note
            // handler finds the id on the edited one.
            item->setData(Qt::UserRole, s.id);
            if (column != ColNote)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    if (!m_sessions.isEmpty())
        m_table->selectRow(0);
    m_loading = false;
    // Called directly because an empty table selects nothing and may send no signal; the buttons
    // must be disabled then too.
    selectionChanged();
}

qint64 SessionsDialog::selectedSession() const
{
    const QList<QTableWidgetItem *> items = m_table->selectedItems();
    return items.isEmpty() ? -1 : items.first()->data(Qt::UserRole).toLongLong();
}

void SessionsDialog::selectionChanged()
{
    const bool any = selectedSession() >= 0;
    m_open->setEnabled(any);
    m_delete->setEnabled(any);
    m_export->setEnabled(any);
}

void SessionsDialog::openSelected()
{
    m_chosen = selectedSession();
    if (m_chosen >= 0)
        accept();
}

void SessionsDialog::deleteSelected()
{
    const qint64 id = selectedSession();
    if (id < 0)
        return;
    // A session still being recorded is refused, since its readings are still being added to it.
    if (id == m_store->currentSession()) {
        QMessageBox::information(this, QString(),
                                 tr("Session %1 is being recorded; stop the instrument first.").arg(id));
        return;
    }
    // No is the default button, so pressing Enter by habit deletes nothing.
    const auto answer = QMessageBox::question(
        this, tr("Delete Session"),
        tr("Delete session %1 and every reading kept in it? This cannot be undone.").arg(id),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (!m_store->deleteSession(id)) {
        QMessageBox::warning(this, QString(),
                             tr("The session could not be deleted: %1").arg(m_store->errorString()));
    }
    // Runs after a failure too, so the table shows what the store really holds.
    reload();
}

void SessionsDialog::exportSelected()
{
    const qint64 id = selectedSession();
    if (id < 0)
        return;
    const SessionInfo session = m_store->session(id);
    QString mode;
    // The first mode by key serves the file name; a session without rows leaves it empty.
    if (!session.rowsPerMode.isEmpty())
        mode = DMMData::modeText(static_cast<DMMData::DataMode>(session.rowsPerMode.firstKey()));
    ExportFormats::Kind kind = ExportFormats::Spreadsheet;
    const QString fileName = FileDialogs::askRecordsName(
        this, ExportFormats::filters(true).mid(1), mode,
        QDateTime::fromMSecsSinceEpoch(session.startedMs), &kind);
    if (fileName.isEmpty())
        return;

    // Written as the session is read back, with a progress dialog that can cancel it.
    const QPointer<SessionsDialog> alive(this);
    // Held by a guarded pointer, as this dialog and its child can be destroyed while the export
    // runs and events are handled.
    const QPointer<ExportProgressDialog> dialog = new ExportProgressDialog(this);
    // Answers false once the progress dialog is gone, just as when its report() does.
    ExportProgress progress([dialog](qint64 done, qint64 total) {
        return dialog && dialog->report(done, total);
    });
    RecordFileWriter writer;
    const ExportStatus status = SessionExport::write(*m_store, id, true, writer, fileName,
                                                     ExportFormats::recordFormat(kind), progress);
    // Comes before the early return, so the progress dialog goes on every path. If it was already
    // destroyed the pointer is null, and deleting null does nothing.
    delete dialog.data();
    // alive is tested before anything touches this object again. A cancelled export ends without a
    // message.
    if (!alive || status.outcome == ExportStatus::Cancelled)
        return;
    if (status.ok() && status.sheets > 1) {
        QMessageBox::information(this, QString(), TableExport::sheetsMessage(status.rows, status.sheets));
        // The message box runs its own event loop, in which this dialog may have been destroyed,
        // so the test is made again.
        if (!alive)
            return;
    }
    FileDialogs::reportCsv(this, status.ok(), fileName);
}
