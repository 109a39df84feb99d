#pragma once

#include "DMMData.h"
#include "RecordFileWriter.h"
#include "RecordValues.h"

#include <QCoreApplication>
#include <QSharedPointer>
#include <QString>

class CliContext;

// Where record and replay put their lines: standard output, one line per record as it
// comes, or a file that appears complete when finish() succeeds.
class RecordOutput
{
    Q_DECLARE_TR_FUNCTIONS(RecordOutput)
public:
    explicit RecordOutput(CliContext &context);

    // format: jsonl, csv or xlsx (xlsx only into a file); an empty fileName is stdout.
    bool open(const QString &format, const QString &fileName, bool fileOnlyFormats);
    void write(const QSharedPointer<DMMData> &record, bool stored);
    bool finish();
    qint64 count() const { return m_count; }

private:
    CliContext &m_context;
    RecordValues m_values;
    RecordFileWriter m_file;
    RecordFileWriter::Format m_format = RecordFileWriter::JsonLines;
    bool m_toFile = false;
    bool m_ok = true;
    qint64 m_count = 0;
};
