#pragma once

#include "RecordView.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class QSaveFile;
class XlsxSheetWriter;

// Writes records to a file in one of the formats for other programs, each record as it
// comes (memory does not grow with the records). The file appears only at commit(),
// complete; until then an earlier file of that name stays as it was, and a writer
// destroyed without commit() leaves nothing behind. A spreadsheet whose records do not
// fit one sheet goes on over further sheets ("Records 2", ...), each with the header.
class RecordFileWriter
{
    Q_DECLARE_TR_FUNCTIONS(RecordFileWriter)
public:
    enum Format { JsonLines, AnalysisCsv, Xlsx };

    RecordFileWriter();
    ~RecordFileWriter();

    // "jsonl", "csv", "xlsx"; false for anything else.
    static bool formatFromName(const QString &name, Format *format);

    // Rows a sheet holds, its header row included; set before open().
    void setRowsPerSheet(int rows) { m_rowsPerSheet = qMax(2, rows); }
    bool open(const QString &fileName, Format format);
    bool write(qint64 seq, const RecordView &view);
    // Lines of JSON Lines or of the CSV for analysis made elsewhere (the export's workers),
    // appended as they are.
    bool writeText(const QByteArray &lines);
    bool commit();
    QString errorString() const;
    // Sheets of the spreadsheet so far; 0 for the other formats.
    int sheetCount() const;

private:
    void startSheet();

    Format m_format = JsonLines;
    QString m_fileName;
    QString m_error;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<XlsxSheetWriter> m_sheet;
    int m_nextRow = 1;
    int m_rowsPerSheet = 1048576;
    int m_sheets = 0;
};
