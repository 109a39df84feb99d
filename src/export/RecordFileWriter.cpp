/*
 * Sends records down one of two paths: the text formats become bytes in a QSaveFile, a workbook is
 * filled cell by cell through a sheet writer. open() creates m_file or m_sheet, and the later
 * calls choose their path by which of the two is set. The order is open(), then records, then
 * commit(), which releases the target again. A failed step that has a reason to give leaves it in
 * m_error until the next open().
 */
#include "RecordFileWriter.h"

#include "AnalysisCsvWriter.h"
#include "JsonLinesWriter.h"
#include "RecordValues.h"
#include "XlsxSheetWriter.h"

#include <QSaveFile>

// Defined here because the header only forward-declares QSaveFile and XlsxSheetWriter, and
// unique_ptr needs the full types to destroy them.
RecordFileWriter::RecordFileWriter() = default;

RecordFileWriter::~RecordFileWriter()
{
    if (m_file)
        m_file->cancelWriting();
}

// The match is exact and case-sensitive; for an unknown name *format keeps its old value.
bool RecordFileWriter::formatFromName(const QString &name, Format *format)
{
    if (name == QLatin1String("jsonl"))
        *format = JsonLines;
    else if (name == QLatin1String("csv"))
        *format = AnalysisCsv;
    else if (name == QLatin1String("xlsx"))
        *format = Xlsx;
    else
        return false;
    return true;
}

bool RecordFileWriter::open(const QString &fileName, Format format)
{
    m_format = format;
    m_fileName = fileName;
    m_nextRow = 1;
    m_error.clear();
    m_sheets = 0;
    if (format == Xlsx) {
        m_sheet = std::make_unique<XlsxSheetWriter>();
        // Streamed: rows come in order and memory stays flat however many there are.
        if (!m_sheet->open(fileName, QStringLiteral("Records"), true)) {
            m_error = tr("%1 cannot be written.").arg(fileName);
            m_sheet.reset();
            return false;
        }
        // The header goes in at once, so an export of no records still has its column names.
        startSheet();
        // Nothing touches the disk before commit, so find an unwritable place now.
        QSaveFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly)) {
            m_error = tr("%1 cannot be written: %2").arg(fileName, probe.errorString());
            m_sheet.reset();
            return false;
        }
        // The probe wrote only to a temporary file, so cancelling it leaves an existing target as
        // it was.
        probe.cancelWriting();
        return true;
    }
    m_file = std::make_unique<QSaveFile>(fileName);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_error = tr("%1 cannot be written: %2").arg(fileName, m_file->errorString());
        m_file.reset();
        return false;
    }
    if (format == AnalysisCsv)
        m_file->write(AnalysisCsvWriter::header());
    return true;
}

void RecordFileWriter::startSheet()
{
    // The first sheet came with m_sheet->open(), so only later ones are added here: with m_sheets
    // at 1 the new one is "Records 2".
    if (m_sheets > 0)
        m_sheet->addSheet(QStringLiteral("Records %1").arg(m_sheets + 1));
    ++m_sheets;
    m_nextRow = 1;
    QStringList names{QStringLiteral("seq"), QStringLiteral("time"), QStringLiteral("kind"),
                      QStringLiteral("mode")};
    names << RecordValues::allValueKeys() << RecordValues::allFlagKeys();
    for (int c = 0; c < names.size(); ++c)
        m_sheet->writeCell(m_nextRow, c + 1, names.at(c));
    m_sheet->setColumnWidth(2, 30);
    ++m_nextRow;
}

int RecordFileWriter::sheetCount() const
{
    return m_sheets;
}

bool RecordFileWriter::write(qint64 seq, const RecordView &view)
{
    if (m_sheet) {
        // With a limit of 3, the header takes row 1 and two records rows 2 and 3; the next finds
        // m_nextRow at 4 and goes to row 2 of a new sheet.
        if (m_nextRow > m_rowsPerSheet)
            startSheet();
        const int row = m_nextRow++;
        int column = 1;
        // A null leaves its cell blank but still uses up the column, or every later value would
        // slide under the wrong heading.
        const auto put = [&](const QVariant &value) {
            if (!value.isNull() && value.isValid())
                m_sheet->writeCell(row, column, value);
            ++column;
        };
        put(double(seq));
        put(JsonLinesWriter::timeText(view.time));
        put(view.kind);
        put(view.mode);
        // Must run through the keys in the order startSheet() wrote them; a key the record's mode
        // lacks comes back null.
        static const QStringList valueKeys = RecordValues::allValueKeys();
        static const QStringList flagKeys = RecordValues::allFlagKeys();
        for (const QString &key : valueKeys)
            put(view.value(key));
        for (const QString &key : flagKeys)
            put(view.flag(key));
        return true;
    }
    if (!m_file)
        return false;
    const QByteArray bytes =
        m_format == JsonLines ? JsonLinesWriter::line(seq, view) : AnalysisCsvWriter::line(seq, view);
    if (m_file->write(bytes) != bytes.size()) {
        m_error = tr("%1 cannot be written: %2").arg(m_fileName, m_file->errorString());
        return false;
    }
    return true;
}

bool RecordFileWriter::writeText(const QByteArray &lines)
{
    if (!m_file)
        return false;
    if (m_file->write(lines) != lines.size()) {
        m_error = tr("%1 cannot be written: %2").arg(m_fileName, m_file->errorString());
        return false;
    }
    return true;
}

bool RecordFileWriter::commit()
{
    if (m_sheet) {
        // Moved out first, so the sheet writer is released on success and failure alike. m_sheets
        // stays, so sheetCount() still answers after the commit.
        const std::unique_ptr<XlsxSheetWriter> sheet = std::move(m_sheet);
        if (!sheet->commit()) {
            m_error = tr("%1 cannot be written.").arg(m_fileName);
            return false;
        }
        return true;
    }
    if (!m_file)
        return false;
    const bool ok = m_file->commit();
    if (!ok)
        m_error = tr("%1 cannot be written: %2").arg(m_fileName, m_file->errorString());
    m_file.reset();
    return ok;
}

QString RecordFileWriter::errorString() const
{
    return m_error;
}
