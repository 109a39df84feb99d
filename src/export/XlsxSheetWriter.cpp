/*
 * Builds an .xlsx workbook with libxlsxwriter in a scratch folder and moves it to its target only
 * once complete. open starts the workbook and its first sheet, writes go to the sheet added last,
 * and commit closes and delivers the file. Failures gather in m_ok, so one failed write makes
 * commit refuse. Callers count rows and columns from 1.
 */
#include "XlsxSheetWriter.h"

#include "AtomicReplace.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <xlsxwriter.h>

namespace {

constexpr int kMaxTextLength = 32767; // longest text a cell holds

} // namespace

XlsxSheetWriter::~XlsxSheetWriter()
{
    // Without commit() nothing is written anywhere.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

bool XlsxSheetWriter::open(const QString &fileName, const QString &sheetName, bool streaming)
{
    // Refusing a second open while a workbook is in hand keeps the first from being lost.
    if (m_workbook || fileName.isEmpty() || !m_scratch.isValid())
        return false;
    m_fileName = fileName;
    m_scratchFile = m_scratch.filePath(QStringLiteral("book.xlsx"));
    // The library keeps the pointer to the folder's name until it closes.
    m_scratchDir = QFile::encodeName(m_scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = m_scratchDir.data();
    // In this mode the library keeps only the current row in memory, so cells have to arrive in
    // rising row order.
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    // A long table's sheet XML passes 4 GB.
    options.use_zip64 = streaming ? LXW_TRUE : LXW_FALSE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_scratchFile).constData(), &options);
    if (!m_workbook)
        return false;
    m_ok = true;
    return addSheet(sheetName);
}

// On failure there is no current sheet: later cell writes are skipped and commit will fail.
bool XlsxSheetWriter::addSheet(const QString &sheetName)
{
    if (!m_workbook)
        return false;
    m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    if (m_sheet)
        ++m_sheets;
    m_ok = m_sheet != nullptr && m_ok;
    return m_sheet != nullptr;
}

// Returns null for the default format. Others are created once per format string and reused, so a
// long column adds one format, not one per cell.
lxw_format *XlsxSheetWriter::format(const QString &numberFormat)
{
    if (numberFormat.isEmpty() || numberFormat == QLatin1String("General"))
        return nullptr;
    // A reference into the map, so assigning to it fills the cache.
    lxw_format *&cached = m_formats[numberFormat];
    if (!cached) {
        cached = workbook_add_format(m_workbook);
        if (cached)
            format_set_num_format(cached, numberFormat.toUtf8().constData());
    }
    return cached;
}

void XlsxSheetWriter::writeCell(int row, int column, const QVariant &value,
                                const QString &numberFormat)
{
    if (!m_sheet || !value.isValid())
        return;
    // The write stands before && so that it still runs after an earlier failure.
    m_ok = writeValue(row, column, value, format(numberFormat)) && m_ok;
}

bool XlsxSheetWriter::writeValue(int row, int column, const QVariant &value,
                                 lxw_format *cellFormat)
{
    // The library counts from 0: B3 arrives as row 3, column 2 and becomes 2, 1.
    const auto r = lxw_row_t(row - 1);
    const auto c = lxw_col_t(column - 1);
    switch (value.userType()) {
    case QMetaType::Double:
        return worksheet_write_number(m_sheet, r, c, value.toDouble(), cellFormat) ==
               LXW_NO_ERROR;
    case QMetaType::Bool:
        return worksheet_write_boolean(m_sheet, r, c, value.toBool(), cellFormat) ==
               LXW_NO_ERROR;
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        const QDate date = dateTime.date();
        const QTime time = dateTime.time();
        // Before 1900 a sheet has no date serials: such a date-time stays text.
        if (date.year() >= 1900 && date.year() <= 9999) {
            // A date-time typed into a General cell gets a date format, as typing it would.
            if (!cellFormat)
                cellFormat = format(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
            // Milliseconds go into the fraction: 45 s and 250 ms become 45.25.
            lxw_datetime stamp{date.year(),   date.month(),
                               date.day(),    time.hour(),
                               time.minute(), time.second() + time.msec() / 1000.0};
            return worksheet_write_datetime(m_sheet, r, c, &stamp, cellFormat) == LXW_NO_ERROR;
        }
        break;
    }
    default:
        break;
    }
    // Cutting before the conversion makes the limit count UTF-16 units, not bytes.
    const QByteArray text = value.toString().left(kMaxTextLength).toUtf8();
    return worksheet_write_string(m_sheet, r, c, text.constData(), cellFormat) == LXW_NO_ERROR;
}

void XlsxSheetWriter::writeBlank(int row, int column, const QString &numberFormat)
{
    // An empty cell is written only to carry a format.
    lxw_format *cellFormat = m_sheet ? format(numberFormat) : nullptr;
    if (cellFormat)
        m_ok = worksheet_write_blank(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                     cellFormat) == LXW_NO_ERROR &&
               m_ok;
}

void XlsxSheetWriter::setColumnWidth(int column, double width)
{
    if (!m_sheet)
        return;
    const auto c = lxw_col_t(column - 1);
    m_ok = worksheet_set_column(m_sheet, c, c, width, nullptr) == LXW_NO_ERROR && m_ok;
}

bool XlsxSheetWriter::commit()
{
    if (!m_workbook)
        return false;
    const lxw_error closed = workbook_close(m_workbook);
    // workbook_close frees the workbook even when it fails, so the pointer is cleared before any
    // return; otherwise the destructor would free it twice.
    m_workbook = nullptr;
    m_sheet = nullptr;
    if (!m_ok || closed != LXW_NO_ERROR) {
        qDebug() << "XlsxSheetWriter: workbook not written:" << lxw_strerror(closed);
        return false;
    }
    return AtomicReplace::fromFile(m_scratchFile, m_fileName);
}
