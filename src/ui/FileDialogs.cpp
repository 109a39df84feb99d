/*
 * Asks for file names, reports how a write went and opens files with the desktop. saveChart does
 * the whole round for the chart, while for records the caller takes a name from askRecordsName,
 * writes the file and then calls reportCsv. Both reports end in the shared report function.
 */
#include "FileDialogs.h"

#include "ChartImage.h"
#include "ShellOpen.h"
#include "UserManual.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// A failure is told and ends there; after a success, Yes opens the file at once, so it must be
// completely written before the call.
void report(QWidget *parent, bool written, const QString &fileName, const QString &done,
            const QString &failed)
{
    if (!written) {
        QMessageBox::information(parent, QString(), failed, QMessageBox::Ok);
        return;
    }
    if (QMessageBox::question(parent, QString(), done, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes) {
        ShellOpen::open(fileName);
    }
}

} // namespace

QString FileDialogs::askRecordsName(QWidget *parent, const QStringList &filters,
                                    const QString &mode, const QDateTime &when,
                                    ExportFormats::Kind *kind)
{
    // Goes into the dialog as the preselected filter and comes back as the operator's choice,
    // which is why the kind is worked out again afterwards. The kind is set even when the dialog
    // is cancelled.
    QString selected = filters.value(0);
    const QString suggested = ExportFormats::suggestedName(mode, when, ExportFormats::kindOf(selected));
    QString fileName = QFileDialog::getSaveFileName(
        parent, QCoreApplication::translate("TemplateWindow", "Save As"), suggested,
        filters.join(QStringLiteral(";;")), &selected);
    *kind = ExportFormats::kindOf(selected);
    // A file that exists is the one the operator agreed to replace, suffix or not.
    if (QFileInfo::exists(fileName))
        return fileName;
    return ExportFormats::completeName(fileName, *kind);
}

QString FileDialogs::askChartName(QWidget *parent)
{
    return QFileDialog::getSaveFileName(parent,
                                        QCoreApplication::translate("TemplateWindow", "Save As"),
                                        QString(), QStringLiteral("File(*.jpg *.png *.bmp *.pdf)"));
}

void FileDialogs::saveChart(QWidget *parent, QCustomPlot *plot)
{
    const QString fileName = askChartName(parent);
    // An empty name means cancelled: nothing is written and nothing is said.
    if (!fileName.isEmpty())
        reportChart(parent, ChartImage::save(plot, fileName), fileName);
}

void FileDialogs::reportCsv(QWidget *parent, bool written, const QString &fileName)
{
    // The source texts are the keys of their translations, so rewording one loses its translation
    // until the translation files follow.
    report(parent, written, fileName,
           QCoreApplication::translate(
               "TemplateWindow",
               "The data is exported successfully.\r\nDo you want to open this file?"),
           QCoreApplication::translate("TemplateWindow", "The data is exported failed."));
}

void FileDialogs::reportChart(QWidget *parent, bool written, const QString &fileName)
{
    report(parent, written, fileName,
           QCoreApplication::translate(
               "TemplateWindow",
               "The chart is exported successfully.\r\nDo you want to open this file?"),
           QCoreApplication::translate("TemplateWindow", "The chart is exported failed."));
}

void FileDialogs::openManual(const QString &language)
{
    const QString manual = UserManual::path(language);
    // Goes to the debug log only and does not decide whether the manual is opened.
    qDebug() << QFileInfo::exists(manual);
    ShellOpen::open(manual);
}
