#pragma once

#include <QString>

class QWidget;

// The dialogs around a file written for the operator: asking for its name, telling how it
// went and offering to open it with the desktop.
class FileDialogs
{
public:
    // Empty when the operator cancelled.
    static QString askCsvName(QWidget *parent);
    static QString askChartName(QWidget *parent);

    static void reportCsv(QWidget *parent, bool written, const QString &fileName);
    static void reportChart(QWidget *parent, bool written, const QString &fileName);

    // The manual for the interface language, opened whether or not it is there: the
    // desktop reports a missing file itself, if at all.
    static void openManual(const QString &language);
};
