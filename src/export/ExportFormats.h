#pragma once

#include "RecordFileWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The file formats the operator can export a table or a session to, as the save dialog
// offers them: the table as shown (CSV), a spreadsheet and the CSV for analysis (SI
// numbers, one column per value), and for a session also JSON Lines.
class ExportFormats
{
    Q_DECLARE_TR_FUNCTIONS(ExportFormats)
public:
    enum Kind { TableCsv, Spreadsheet, AnalysisCsv, JsonLines };

    // The dialog's filters, in this order; JSON Lines only when asked for.
    static QStringList filters(bool withJsonLines);
    // The format a filter stands for; TableCsv for an unknown one.
    static Kind kindOf(const QString &filter);
    static QString filterOf(Kind kind);
    static QString suffixOf(Kind kind);
    // The writer's format for the files for other programs (TableCsv is none of them).
    static RecordFileWriter::Format recordFormat(Kind kind);

    // A name typed without a suffix gets the format's; one with a suffix is left alone.
    static QString completeName(const QString &fileName, Kind kind);
    // "IR-2026-12-17-101502", what the dialog proposes.
    static QString suggestedName(const QString &mode, const QDateTime &when, Kind kind);
};
