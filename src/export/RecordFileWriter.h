#pragma once

#include "RecordView.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class QSaveFile;
class XlsxSheetWriter;

// Writes records to a file in one of the formats for other programs. The file appears
// only at commit(), complete; until then an earlier file of that name stays as it was,
// and a writer destroyed without commit() leaves nothing behind.
class RecordFileWriter
{
    Q_DECLARE_TR_FUNCTIONS(RecordFileWriter)
public:
    enum Format { JsonLines, AnalysisCsv, Xlsx };

    RecordFileWriter();
    ~RecordFileWriter();

    // "jsonl", "csv", "xlsx"; false for anything else.
    static bool formatFromName(const QString &name, Format *format);

    bool open(const QString &fileName, Format format);
    bool write(qint64 seq, const RecordView &view);
    bool commit();
    QString errorString() const;

private:
    Format m_format = JsonLines;
    QString m_fileName;
    QString m_error;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<XlsxSheetWriter> m_sheet;
    int m_nextRow = 1;
};
