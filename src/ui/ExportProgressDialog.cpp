#include "ExportProgressDialog.h"

#include <QCoreApplication>

namespace {

constexpr int kSteps = 1000; // the bar's range: a table may hold more rows than an int

} // namespace

int ExportProgressDialog::s_showAfterMs = 500;

void ExportProgressDialog::setShowAfter(int ms)
{
    s_showAfterMs = qMax(0, ms);
}

ExportProgressDialog::ExportProgressDialog(QWidget *parent) : QProgressDialog(parent)
{
    setObjectName(QStringLiteral("exportProgress"));
    setWindowTitle(tr("Export"));
    setLabelText(tr("Exporting the table..."));
    setCancelButtonText(tr("Cancel"));
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(s_showAfterMs);
    setAutoClose(false);
    setAutoReset(false);
    setRange(0, kSteps);
    setValue(0);
}

bool ExportProgressDialog::report(qint64 done, qint64 total)
{
    if (total > 0) {
        setLabelText(tr("Exporting the table: %L1 of %L2 rows...").arg(done).arg(total));
        setValue(int(done * kSteps / total));
    }
    // Modal once shown, the dialog runs the events itself; until then this does.
    QCoreApplication::processEvents();
    return !wasCanceled();
}
