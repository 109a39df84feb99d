/*
 * Saves a workbook held in memory as an .xlsx file through libxlsxwriter. Each sheet is added in
 * turn: first the cells with values, then formatted blanks, then column widths. Formats are shared
 * by the whole workbook and cached by their format code. A failed call does not stop the run but
 * is remembered in a flag, and the target is opened only if that flag and the closing of the
 * workbook are both good. The finished file is then read back from the scratch folder and written
 * through QSaveFile.
 */
#include "XlsxWorkbookWriter.h"

#include "SpreadsheetData.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {

constexpr int kMaxTextLength = 32767; // longest text a cell holds
// Formatted blank cells are kept for areas up to this size only.
constexpr qint64 kMaxBlankCells = 1000000;

// Holds pointers the library owns: workbook_close() frees the workbook with its sheets and
// formats, so no method may be called after it.
class Writer
{
public:
    explicit Writer(lxw_workbook *workbook) : m_workbook(workbook) {}

    lxw_format *format(const QString &numberFormat)
    {
        if (numberFormat.isEmpty() || numberFormat == QLatin1String("General"))
            return nullptr;
        // The reference points into the hash, so storing the new format fills the cache too. If
        // creation fails the entry stays null and the next call tries again.
        lxw_format *&cached = m_formats[numberFormat];
        if (!cached) {
            cached = workbook_add_format(m_workbook);
            if (cached)
                format_set_num_format(cached, numberFormat.toUtf8().constData());
        }
        return cached;
    }

    bool writeSheet(const SpreadsheetSheet &sheet)
    {
        // The library returns null for a name it rejects, such as one over 31 characters or one
        // already used in the workbook.
        lxw_worksheet *worksheet =
            workbook_add_worksheet(m_workbook, sheet.name.toUtf8().constData());
        if (!worksheet)
            return false;
        bool ok = true;
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
            const int row = SpreadsheetSheet::rowOf(it.key());
            const int column = SpreadsheetSheet::columnOf(it.key());
            // Rows and columns count from 1 in the sheet and from 0 in the library, so B2 goes out
            // as (1, 1). The call stands before "&& ok" so that it still runs after an earlier
            // failure.
            ok = writeCell(worksheet, row - 1, column - 1, it.value(),
                           sheet.numberFormat(row, column)) &&
                 ok;
        }
        // Formatted cells without a value keep their format, as a saved workbook does.
        for (const SpreadsheetFormat &area : sheet.formats) {
            // Multiplied in 64 bits, as a large area could overflow an int. Two columns by 500,000
            // rows just pass; one row more and the area gets no blanks.
            if (qint64(area.area.width()) * area.area.height() > kMaxBlankCells)
                continue;
            for (int row = area.area.top(); row <= area.area.bottom(); ++row) {
                for (int column = area.area.left(); column <= area.area.right(); ++column) {
                    // A blank written here would replace the value already in the cell.
                    if (sheet.cells.contains(SpreadsheetSheet::key(row, column)))
                        continue;
                    lxw_format *cellFormat = format(sheet.numberFormat(row, column));
                    if (cellFormat)
                        ok = worksheet_write_blank(worksheet, lxw_row_t(row - 1),
                                                   lxw_col_t(column - 1),
                                                   cellFormat) == LXW_NO_ERROR &&
                             ok;
                }
            }
        }
        for (auto it = sheet.columnWidths.cbegin(); it != sheet.columnWidths.cend(); ++it) {
            const auto column = lxw_col_t(it.key() - 1);
            ok = worksheet_set_column(worksheet, column, column, it.value(), nullptr) ==
                     LXW_NO_ERROR &&
                 ok;
        }
        return ok;
    }

private:
    bool writeCell(lxw_worksheet *worksheet, int row, int column, const QVariant &value,
                   const QString &numberFormat)
    {
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(column);
        lxw_format *cellFormat = format(numberFormat);
        switch (value.userType()) {
        case QMetaType::Double:
            return worksheet_write_number(worksheet, r, c, value.toDouble(), cellFormat) ==
                   LXW_NO_ERROR;
        case QMetaType::Bool:
            return worksheet_write_boolean(worksheet, r, c, value.toBool(), cellFormat) ==
                   LXW_NO_ERROR;
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            const QDate date = dateTime.date();
            const QTime time = dateTime.time();
            // Other years, and an invalid date-time, whose year is 0, leave the switch and are
            // written as text.
            if (date.year() >= 1900 && date.year() <= 9999) {
                // A date-time typed into a General cell gets a date format, as typing it would.
                if (!cellFormat)
                    cellFormat = format(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
                // Milliseconds travel as a fraction: 12 s and 250 ms become 12.25.
                lxw_datetime stamp{date.year(),   date.month(),
                                   date.day(),    time.hour(),
                                   time.minute(), time.second() + time.msec() / 1000.0};
                return worksheet_write_datetime(worksheet, r, c, &stamp, cellFormat) ==
                       LXW_NO_ERROR;
            }
            break;
        }
        default:
            break;
        }
        // The library refuses longer strings with an error, which would fail the whole workbook,
        // so the text is cut first.
        const QByteArray text = value.toString().left(kMaxTextLength).toUtf8();
        return worksheet_write_string(worksheet, r, c, text.constData(), cellFormat) ==
               LXW_NO_ERROR;
    }

    lxw_workbook *m_workbook;
    QHash<QString, lxw_format *> m_formats;
};

} // namespace

bool XlsxWorkbookWriter::write(const SpreadsheetBook &book, const QString &fileName)
{
    if (fileName.isEmpty() || book.sheets.isEmpty())
        return false;

    // The library writes straight into the named file, so it writes into a
    // scratch copy that replaces the target only when complete.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString scratchFile = scratch.filePath(QStringLiteral("book.xlsx"));
    QByteArray scratchDir = QFile::encodeName(scratch.path());
    const QByteArray scratchName = QFile::encodeName(scratchFile);

    lxw_workbook_options options{};
    options.tmpdir = scratchDir.data();
    lxw_workbook *workbook = workbook_new_opt(scratchName.constData(), &options);
    if (!workbook)
        return false;

    Writer writer(workbook);
    bool ok = true;
    for (const auto &sheet : book.sheets)
        ok = writer.writeSheet(*sheet) && ok;
    // Runs even after a failed sheet, because closing is also what frees the workbook.
    const lxw_error closed = workbook_close(workbook);
    if (!ok || closed != LXW_NO_ERROR) {
        qDebug() << "XlsxWorkbookWriter: workbook not written:" << lxw_strerror(closed);
        return false;
    }

    QFile built(scratchFile);
    if (!built.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = built.readAll();
    QSaveFile target(fileName);
    target.setDirectWriteFallback(true); // as for the CSV export
    // A short write counts as a failure.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}
