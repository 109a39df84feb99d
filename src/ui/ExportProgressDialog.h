#pragma once

#include <QProgressDialog>

// The progress of an export in the window, with Cancel. It shows only when the export
// takes a while, and keeps the window running meanwhile (records go on arriving).
class ExportProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    explicit ExportProgressDialog(QWidget *parent);

    // ExportProgress's report: moves the bar and lets the window run; false once the
    // operator cancelled.
    bool report(qint64 done, qint64 total);

    // How long an export runs before the dialog shows, in ms (tests: 0).
    static void setShowAfter(int ms);

private:
    static int s_showAfterMs;
};
