#pragma once

#include "ReportDocument.h"

#include <QCoreApplication>
#include <QString>

// The report as an A4 PDF of two pages, in the language the program runs in.
class ReportPdf
{
    Q_DECLARE_TR_FUNCTIONS(ReportPdf)
public:
    // Writes atomically: an existing file is replaced only by a complete report.
    static bool write(const ReportDocument &document, const QString &path, QString *error = nullptr);

    // The words of the header and the verdict, shared with the dialog.
    static QString windingText(ReportOptions::Winding winding);
    static QString gapText(TestFigures::Gap gap);
    static QString testTitle(const InsulationTest &test);
    static QString minimumsNote();
};
