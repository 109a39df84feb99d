/*
 * Numbers records and sends each one either to standard output or to a RecordFileWriter. open()
 * comes first and fixes the target and the format; finish() comes last and commits a file. Without
 * a successful commit the caller gets false.
 */
#include "RecordOutput.h"

#include "AnalysisCsvWriter.h"
#include "CliContext.h"
#include "JsonLinesWriter.h"

RecordOutput::RecordOutput(CliContext &context) : m_context(context)
{
}

bool RecordOutput::open(const QString &format, const QString &fileName, bool fileOnlyFormats)
{
    // Xlsx needs both the caller's consent and a file name. record passes false, so xlsx is
    // refused there even with --output.
    if (!RecordFileWriter::formatFromName(format, &m_format)
        || (m_format == RecordFileWriter::Xlsx && (!fileOnlyFormats || fileName.isEmpty()))) {
        m_context.fail(tr("Unknown format \"%1\".").arg(format));
        return false;
    }
    m_toFile = !fileName.isEmpty();
    if (m_toFile) {
        if (!m_file.open(fileName, m_format)) {
            m_context.fail(m_file.errorString());
            return false;
        }
    } else if (m_format == RecordFileWriter::AnalysisCsv) {
        m_context.out(AnalysisCsvWriter::header());
    }
    return true;
}

void RecordOutput::write(const QSharedPointer<DMMData> &record, bool stored)
{
    const RecordView view = m_values.view(record, stored);
    // Returns before the count goes up, so skipped records leave no gap in the numbering, which
    // starts at 1.
    if (view.mode.isEmpty())
        return;
    ++m_count;
    if (m_toFile) {
        // After the first failed write nothing more is written and the message appears once. The
        // count still rises, so a sample limit is reached all the same.
        if (m_ok && !m_file.write(m_count, view)) {
            m_ok = false;
            m_context.fail(m_file.errorString());
        }
        return;
    }
    m_context.out(m_format == RecordFileWriter::JsonLines ? JsonLinesWriter::line(m_count, view)
                                                          : AnalysisCsvWriter::line(m_count, view));
}

bool RecordOutput::finish()
{
    if (!m_toFile)
        return true;
    if (!m_ok)
        return false;
    if (!m_file.commit()) {
        m_context.fail(m_file.errorString());
        return false;
    }
    return true;
}
