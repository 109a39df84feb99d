#pragma once

#include "ExportFormats.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QCustomPlot;
class QWidget;

// The dialogs around a file written for the operator: asking for its name, telling how it
// went and offering to open it with the desktop.
class FileDialogs
{
public:
    // Empty when the operator cancelled.
    static QString askChartName(QWidget *parent);
    // Asks for a name, writes the chart there and tells how it went.
    static void saveChart(QWidget *parent, QCustomPlot *plot);
    // A name for records of `mode`, suggested from it and `when`, in one of `filters`
    // (ExportFormats); a name typed without a suffix gets the chosen filter's. Empty
    // when the operator cancelled.
    static QString askRecordsName(QWidget *parent, const QStringList &filters, const QString &mode,
                                  const QDateTime &when, ExportFormats::Kind *kind);

    static void reportCsv(QWidget *parent, bool written, const QString &fileName);
    static void reportChart(QWidget *parent, bool written, const QString &fileName);

    // The manual for the interface language, opened whether or not it is there: the
    // desktop reports a missing file itself, if at all.
    static void openManual(const QString &language);
};
