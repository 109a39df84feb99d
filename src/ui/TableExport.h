#pragma once

#include "ExportFormats.h"

#include <QObject>

#include <functional>

class DataModel;
class MyDMM;
class QWidget;

// The Export action's flow: pause the link, let what is queued land, ask for a file, write
// the table on show in one go, report. Records keep arriving and the dialogs run the event
// loop, so Close, Start or another Export can come in the middle: a second export waits
// for none (it is ignored), a closed window ends the flow, a destroyed one too.
class TableExport : public QObject
{
    Q_OBJECT
public:
    // `dialogParent` is also the owner: the flow ends with it.
    TableExport(QWidget *dialogParent, MyDMM *link);

    // `tableOnShow` is asked once the file name is known.
    void run(const std::function<DataModel *()> &tableOnShow);
    // The window is closing: an export waiting in its dialogs gives up.
    void windowClosing() { m_closing = true; }
    bool isRunning() const { return m_running; }

private:
    static bool write(DataModel *model, ExportFormats::Kind kind, const QString &fileName);

    QWidget *m_parent;
    MyDMM *m_link;
    bool m_running = false;
    bool m_closing = false;
};
