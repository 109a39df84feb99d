#pragma once

#include "ExportFormats.h"
#include "ExportStatus.h"

#include <QObject>

#include <functional>

class DataModel;
class ExportProgress;
class MyDMM;
class QWidget;

// The Export action's flow: pause the link, let what is queued land, ask for a file, write
// the rows the table on show holds then, a chunk at a time with a progress dialog that can
// be cancelled, report. Records keep arriving and the dialogs run the event loop, so Close,
// Start, Clear or another Export can come in the middle: a second export waits for none
// (it is ignored), Clear and Start cancel a running one first, a closed window ends the
// flow, a destroyed one too.
class TableExport : public QObject
{
    Q_OBJECT
public:
    // `dialogParent` is also the owner: the flow ends with it.
    TableExport(QWidget *dialogParent, MyDMM *link);

    // `tableOnShow` is asked once the file name is known.
    void run(const std::function<DataModel *()> &tableOnShow);
    // The window is closing: an export waiting in its dialogs gives up, a running one stops.
    void windowClosing();
    // The tables are about to change under a running export: it stops, the old file stays.
    void cancel();
    bool isRunning() const { return m_running; }
    // What the operator is told when the rows did not fit one sheet.
    static QString sheetsMessage(qint64 rows, int sheets);

private:
    ExportStatus write(DataModel *model, ExportFormats::Kind kind, const QString &fileName);

    QWidget *m_parent;
    MyDMM *m_link;
    ExportProgress *m_progress = nullptr; // while a file is written
    bool m_running = false;
    bool m_closing = false;
};
