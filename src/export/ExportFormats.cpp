/*
 * Maps the export kinds to and from the dialog's filter texts, and to a suffix and a writer
 * format. The filter text is itself the key: kindOf() compares the chosen filter with a fresh
 * filterOf() of each kind, so both have to run under the same translation. The file names are
 * built on suffixOf(), where both CSV kinds share one suffix.
 */
#include "ExportFormats.h"

#include <QFileInfo>

QStringList ExportFormats::filters(bool withJsonLines)
{
    QStringList list{filterOf(TableCsv), filterOf(Spreadsheet), filterOf(AnalysisCsv)};
    if (withJsonLines)
        list << filterOf(JsonLines);
    return list;
}

ExportFormats::Kind ExportFormats::kindOf(const QString &filter)
{
    // TableCsv is not compared, being the answer for an unmatched filter anyway.
    for (Kind kind : {Spreadsheet, AnalysisCsv, JsonLines}) {
        if (filter == filterOf(kind))
            return kind;
    }
    return TableCsv;
}

QString ExportFormats::filterOf(Kind kind)
{
    switch (kind) {
    case Spreadsheet:
        return tr("Spreadsheet (*.xlsx)");
    case AnalysisCsv:
        return tr("CSV for analysis (*.csv)");
    case JsonLines:
        return tr("JSON Lines (*.jsonl)");
    case TableCsv:
        break;
    }
    // The table's own export keeps the filter it always had.
    return QStringLiteral("CSV(*.csv)");
}

QString ExportFormats::suffixOf(Kind kind)
{
    switch (kind) {
    case Spreadsheet:
        return QStringLiteral("xlsx");
    case JsonLines:
        return QStringLiteral("jsonl");
    case TableCsv:
    case AnalysisCsv:
        break;
    }
    return QStringLiteral("csv");
}

RecordFileWriter::Format ExportFormats::recordFormat(Kind kind)
{
    switch (kind) {
    case Spreadsheet:
        return RecordFileWriter::Xlsx;
    case JsonLines:
        return RecordFileWriter::JsonLines;
    case TableCsv:
    case AnalysisCsv:
        break;
    }
    return RecordFileWriter::AnalysisCsv;
}

QString ExportFormats::completeName(const QString &fileName, Kind kind)
{
    // "run" becomes "run.xlsx" for a spreadsheet, while "run1.5" counts as having the suffix "5"
    // and stays.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // "data." has an empty suffix too; it gets no second dot.
    const QString dot = fileName.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    return fileName + dot + suffixOf(kind);
}

QString ExportFormats::suggestedName(const QString &mode, const QDateTime &when, Kind kind)
{
    // One arg() call fills all three places in a single pass, so a "%2" inside mode is not
    // replaced.
    return QStringLiteral("%1-%2.%3")
        .arg(mode.isEmpty() ? QStringLiteral("orvanta") : mode,
             when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), suffixOf(kind));
}
