/*
 * Answers automation calls by member name against an in-memory spreadsheet. Each object is a light
 * handle: a kind, the shared application state, and where needed a book, a sheet and a cell area.
 * subObject walks from the application down to a range or its columns, the property calls read and
 * write what a handle points at, and invoke runs actions such as saving or closing. All four calls
 * fail once the application has quit, and handles to a book or sheet check that it is still listed
 * before touching it. Number formats should be put before values, because a cell's format decides
 * how text is stored.
 */
#include "SpreadsheetDispatch.h"

#include "XlsxWorkbookWriter.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Upper limit, in characters, on the widths autoFit stores.
constexpr double kMaxColumnWidth = 255.0;

bool is(const QByteArray &member, const char *name)
{
    return member.compare(name, Qt::CaseInsensitive) == 0;
}

// Reads one corner such as "b7" or "$B$7", with spaces around it allowed. The outputs are written
// only on success. At most three letters and seven digits pass the pattern, so neither number can
// overflow an int before the limits are checked.
bool parseCell(const QString &text, int *row, int *column)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    int c = 0;
    // Letters count in base 26 with A as 1 and no zero digit: "AB" is 1 * 26 + 2 = 28, and "XFD"
    // gives 16384, the last column allowed.
    for (const QChar ch : match.captured(1).toUpper())
        c = c * 26 + (ch.unicode() - 'A' + 1);
    const int r = match.captured(2).toInt();
    if (r < 1 || r > kMaxRows || c < 1 || c > kMaxColumns)
        return false;
    *row = r;
    *column = c;
    return true;
}

// A text put into a cell is read the way typed input is: numbers and
// date-times become values, unless the cell is formatted as text.
QVariant typedInput(const QString &text)
{
    // The C locale keeps the result independent of the user's regional settings. "inf" and "nan"
    // also parse as doubles, so the finite check leaves them as text.
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(number))
        return number;
    static const char *const dateTimeFormats[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy/MM/dd HH:mm:ss",
        "yyyy-MM-dd HH:mm",    "yyyy/MM/dd HH:mm",
    };
    // The whole text has to match a format and name a real date: "2024-02-30 10:00" fits a pattern
    // but is no valid date, so it falls through and stays text.
    for (const char *format : dateTimeFormats) {
        const QDateTime dateTime = QDateTime::fromString(text, QLatin1String(format));
        if (dateTime.isValid())
            return dateTime;
    }
    // A date alone is stored as midnight of that day, so cells hold a single date type.
    for (const char *format : {"yyyy-MM-dd", "yyyy/MM/dd"}) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    return text;
}

// Reduces an incoming variant to the types a cell may hold. An invalid result means "empty", which
// setValue turns into removing the cell. The text format matters only for values that arrive as
// text: a number put into a text cell is still stored as a number.
QVariant cellValue(const QVariant &value, bool textFormat)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QVariant();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // A cell has no number for infinity or NaN, so these are kept as their text.
        return std::isfinite(number) ? QVariant(number) : QVariant(value.toString());
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return value.toDateTime();
    default:
        break;
    }
    const QString text = value.toString();
    if (text.isEmpty())
        return QVariant();
    return textFormat ? QVariant(text) : typedInput(text);
}

// Width in characters of what a cell shows; East Asian characters take two.
int shownWidth(const QVariant &value, const QString &numberFormat)
{
    QString text;
    switch (value.userType()) {
    case QMetaType::QDateTime:
        // The format string stands in for the formatted date, since both are about equally long:
        // the General case counts 19 characters. No date is actually rendered here.
        text = numberFormat == QLatin1String("General") ? QStringLiteral("yyyy-mm-dd hh:mm:ss")
                                                        : numberFormat;
        break;
    case QMetaType::Double:
        // Eleven significant digits bound the width of long fractions: 1/3 counts as
        // "0.33333333333", 13 characters, whatever number format the cell has.
        text = QString::number(value.toDouble(), 'g', 11);
        break;
    case QMetaType::Bool:
        text = value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    default:
        text = value.toString();
        break;
    }
    int width = 0;
    // Code units from 0x2E80 up count double, so "表1" is 3 wide and "ab" is 2.
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

} // namespace

// Starts the tree from which other handles are reached through subObject. Two calls give two
// separate applications that share no books.
QSharedPointer<AxDispatch> SpreadsheetDispatch::createApplication()
{
    return QSharedPointer<SpreadsheetDispatch>::create(
        Kind::Application, QSharedPointer<SpreadsheetApplication>::create());
}

// Accepts one cell or two corners joined by a colon, and leaves area untouched on failure. Corners
// are sorted, so "C11:A2" and "A2:C11" both give columns 1 to 3 and rows 2 to 11. QRect built from
// two points includes both, hence width 3 and height 10.
bool SpreadsheetDispatch::parseRange(const QString &text, QRect *area)
{
    const QStringList corners = text.split(QLatin1Char(':'));
    if (corners.isEmpty() || corners.size() > 2)
        return false;
    int row1 = 0, column1 = 0;
    if (!parseCell(corners.first(), &row1, &column1))
        return false;
    // A lone cell serves as both corners, which yields a 1 by 1 area.
    int row2 = row1, column2 = column1;
    if (corners.size() == 2 && !parseCell(corners.last(), &row2, &column2))
        return false;
    *area = QRect(QPoint(qMin(column1, column2), qMin(row1, row2)),
                  QPoint(qMax(column1, column2), qMax(row1, row2)));
    return true;
}

// The application is held strongly, so its state lives while a handle to it exists. Book and sheet
// are held weakly: a handle the caller still keeps does not keep a closed book or deleted sheet
// alive.
SpreadsheetDispatch::SpreadsheetDispatch(Kind kind,
                                         const QSharedPointer<SpreadsheetApplication> &application,
                                         const QWeakPointer<SpreadsheetBook> &book,
                                         const QWeakPointer<SpreadsheetSheet> &sheet,
                                         const QRect &area)
    : m_kind(kind), m_app(application), m_book(book), m_sheet(sheet), m_area(area)
{
}

// Passes on the same application state, so a change made through one handle shows through the
// others.
QSharedPointer<AxDispatch> SpreadsheetDispatch::make(Kind kind,
                                                     const QWeakPointer<SpreadsheetBook> &book,
                                                     const QWeakPointer<SpreadsheetSheet> &sheet,
                                                     const QRect &area) const
{
    return QSharedPointer<SpreadsheetDispatch>::create(kind, m_app, book, sheet, area);
}

// The caller's own strong reference keeps the book alive through the removal, so it can still be
// compared with the active one. If it was active, the most recently added remaining book takes
// over, or none when the list is empty.
void SpreadsheetDispatch::closeBook(const QSharedPointer<SpreadsheetBook> &book)
{
    m_app->books.removeAll(book);
    if (m_app->active == book)
        m_app->active =
            m_app->books.isEmpty() ? QSharedPointer<SpreadsheetBook>() : m_app->books.last();
}

// Returns whether the member exists and could run on this handle, not whether its work succeeded.
// Only SaveAs fills result, so a caller has to look there to learn whether the file was written.
bool SpreadsheetDispatch::invoke(const QByteArray &member, const QVariantList &args,
                                 QVariant *result)
{
    if (m_app->quit)
        return false;
    // Locking the weak pointers keeps both objects alive for the whole call, even when the call
    // removes them from their lists. They are null for kinds that use no book or sheet, and for
    // objects already gone.
    const QSharedPointer<SpreadsheetBook> book = m_book.toStrongRef();
    const QSharedPointer<SpreadsheetSheet> sheet = m_sheet.toStrongRef();

    switch (m_kind) {
    case Kind::Application:
        if (is(member, "Quit")) {
            // Dropping the books lets handles to them expire, and the flag makes later calls on
            // handles of this application fail.
            m_app->books.clear();
            m_app->active.clear();
            m_app->quit = true;
            return true;
        }
        return false;
    case Kind::Workbooks:
        if (is(member, "Add")) {
            // A new book starts with one sheet, so ActiveSheet and Item(1) work at once, and it
            // becomes the active book.
            auto added = QSharedPointer<SpreadsheetBook>::create();
            auto first = QSharedPointer<SpreadsheetSheet>::create();
            first->name = QStringLiteral("Sheet1");
            added->sheets.append(first);
            m_app->books.append(added);
            m_app->active = added;
            return true;
        }
        return false;
    case Kind::Workbook:
        // A pointer that still locks is not enough: the book may be closed but held elsewhere, so
        // membership in the application's list decides.
        if (!book || !m_app->books.contains(book))
            return false;
        if (is(member, "SaveAs")) {
            // The first argument is the file name; further ones are ignored.
            if (args.isEmpty())
                return false;
            *result = XlsxWorkbookWriter::write(*book, args.first().toString());
            return true;
        }
        // Closing does not save: content not passed to SaveAs before is lost with the book.
        if (is(member, "Close")) {
            closeBook(book);
            return true;
        }
        return false;
    case Kind::Worksheet:
        if (!book || !sheet || !book->sheets.contains(sheet))
            return false;
        if (is(member, "Delete")) {
            // A workbook keeps at least one sheet.
            if (book->sheets.size() < 2)
                return false;
            book->sheets.removeAll(sheet);
            return true;
        }
        return false;
    case Kind::Columns:
        if (!sheet || !book || !book->sheets.contains(sheet))
            return false;
        if (is(member, "AutoFit")) {
            autoFit(*sheet);
            return true;
        }
        return false;
    case Kind::Sheets:
    case Kind::Range:
        return false;
    }
    return false;
}

// Returns a handle for the next level down, or null for an unknown member, a wrong argument count,
// an index out of range or a stale handle. A typical path is Workbooks, Item(1), Sheets, Item(1),
// Range("A1:C5"), Columns.
QSharedPointer<AxDispatch> SpreadsheetDispatch::subObject(const QByteArray &member,
                                                          const QVariantList &args)
{
    if (m_app->quit)
        return {};
    const QSharedPointer<SpreadsheetBook> book = m_book.toStrongRef();
    const QSharedPointer<SpreadsheetSheet> sheet = m_sheet.toStrongRef();

    switch (m_kind) {
    case Kind::Application:
        if (is(member, "Workbooks"))
            return make(Kind::Workbooks, {});
        if (is(member, "ActiveWorkbook")) {
            const QSharedPointer<SpreadsheetBook> active = m_app->active.toStrongRef();
            return active ? make(Kind::Workbook, active) : QSharedPointer<AxDispatch>();
        }
        return {};
    case Kind::Workbooks:
        if (is(member, "Item") && args.size() == 1) {
            // Indexes count from 1. Text that is no number converts to 0 and so is refused by the
            // range check.
            const int index = args.first().toInt();
            if (index >= 1 && index <= m_app->books.size())
                return make(Kind::Workbook, m_app->books.at(index - 1));
        }
        return {};
    case Kind::Workbook:
        if (!book || !m_app->books.contains(book))
            return {};
        if (is(member, "Sheets") || is(member, "Worksheets"))
            return make(Kind::Sheets, book);
        // No active sheet is tracked; the first sheet in the book's order answers, so deleting
        // that one moves this to the next.
        if (is(member, "ActiveSheet") && !book->sheets.isEmpty())
            return make(Kind::Worksheet, book, book->sheets.first());
        return {};
    case Kind::Sheets:
        if (!book || !m_app->books.contains(book) || args.size() != 1)
            return {};
        if (is(member, "Item")) {
            const QVariant &which = args.first();
            // A string is looked up as a name, even if it holds digits: "2" finds a sheet called
            // 2, not the second sheet.
            if (which.userType() == QMetaType::QString) {
                for (const auto &candidate : book->sheets) {
                    if (candidate->name.compare(which.toString(), Qt::CaseInsensitive) == 0)
                        return make(Kind::Worksheet, book, candidate);
                }
                return {};
            }
            const int index = which.toInt();
            if (index >= 1 && index <= book->sheets.size())
                return make(Kind::Worksheet, book, book->sheets.at(index - 1));
        }
        return {};
    case Kind::Worksheet:
        if (!book || !sheet || !book->sheets.contains(sheet))
            return {};
        if (is(member, "Cells") && args.size() == 2) {
            const int row = args.at(0).toInt();
            const int column = args.at(1).toInt();
            if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
                return {};
            // Arguments come as row then column, while QRect wants x first: Cells(3, 2) is B3,
            // stored as QRect(2, 3, 1, 1).
            return make(Kind::Range, book, sheet, QRect(column, row, 1, 1));
        }
        if (is(member, "Range") && args.size() == 1) {
            QRect area;
            if (!parseRange(args.first().toString(), &area))
                return {};
            return make(Kind::Range, book, sheet, area);
        }
        // The area is worked out now and fixed in the handle; cells written later do not enlarge
        // it.
        if (is(member, "UsedRange"))
            return make(Kind::Range, book, sheet, usedRange(*sheet));
        return {};
    case Kind::Range:
        if (!book || !sheet || !book->sheets.contains(sheet))
            return {};
        // The columns handle keeps the range's rows too, so AutoFit measures just the cells inside
        // the range.
        if (is(member, "Columns"))
            return make(Kind::Columns, book, sheet, m_area);
        return {};
    case Kind::Columns:
        return {};
    }
    return {};
}

// Writes value only when it returns true. Reading an empty single cell also returns true, with an
// invalid variant, so the return value alone does not tell whether a cell is filled.
bool SpreadsheetDispatch::getProperty(const QByteArray &name, QVariant *value)
{
    if (m_app->quit)
        return false;
    const QSharedPointer<SpreadsheetBook> book = m_book.toStrongRef();
    const QSharedPointer<SpreadsheetSheet> sheet = m_sheet.toStrongRef();

    switch (m_kind) {
    case Kind::Application:
        if (is(name, "Visible")) {
            *value = m_app->visible;
            return true;
        }
        if (is(name, "DisplayAlerts")) {
            *value = m_app->displayAlerts;
            return true;
        }
        return false;
    case Kind::Workbooks:
        if (is(name, "Count")) {
            *value = m_app->books.size();
            return true;
        }
        return false;
    case Kind::Workbook:
        return false;
    case Kind::Sheets:
        if (!book || !m_app->books.contains(book))
            return false;
        if (is(name, "Count")) {
            *value = book->sheets.size();
            return true;
        }
        return false;
    case Kind::Worksheet:
        if (!book || !sheet || !book->sheets.contains(sheet))
            return false;
        if (is(name, "Name")) {
            *value = sheet->name;
            return true;
        }
        return false;
    case Kind::Range:
    case Kind::Columns:
        if (!book || !sheet || !book->sheets.contains(sheet))
            return false;
        if (is(name, "Value")) {
            *value = rangeValue(*sheet);
            return true;
        }
        // Answers for the top-left cell alone, even when the range mixes formats.
        if (is(name, "NumberFormat")) {
            *value = sheet->numberFormat(m_area.top(), m_area.left());
            return true;
        }
        if (is(name, "Row")) {
            *value = m_area.top();
            return true;
        }
        if (is(name, "Column")) {
            *value = m_area.left();
            return true;
        }
        // B2:D5 counts 3 * 4 = 12 cells as a range but 3 as columns.
        if (is(name, "Count")) {
            *value = m_kind == Kind::Columns ? m_area.width() : m_area.width() * m_area.height();
            return true;
        }
        return false;
    }
    return false;
}

bool SpreadsheetDispatch::putProperty(const QByteArray &name, const QVariant &value)
{
    if (m_app->quit)
        return false;
    const QSharedPointer<SpreadsheetBook> book = m_book.toStrongRef();
    const QSharedPointer<SpreadsheetSheet> sheet = m_sheet.toStrongRef();

    switch (m_kind) {
    case Kind::Application:
        if (is(name, "Visible")) {
            m_app->visible = value.toBool();
            return true;
        }
        if (is(name, "DisplayAlerts")) {
            m_app->displayAlerts = value.toBool();
            return true;
        }
        return false;
    case Kind::Workbooks:
    case Kind::Workbook:
    case Kind::Sheets:
        return false;
    case Kind::Worksheet: {
        if (!book || !sheet || !book->sheets.contains(sheet) || !is(name, "Name"))
            return false;
        // The names a workbook file accepts.
        static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
        const QString newName = value.toString();
        if (newName.isEmpty() || newName.size() > 31 || newName.contains(forbidden))
            return false;
        // Names are unique within a book regardless of case. The sheet itself is skipped, so
        // "Sheet1" can be renamed to "SHEET1".
        for (const auto &other : book->sheets) {
            if (other != sheet && other->name.compare(newName, Qt::CaseInsensitive) == 0)
                return false;
        }
        sheet->name = newName;
        return true;
    }
    case Kind::Range:
    case Kind::Columns:
        if (!book || !sheet || !book->sheets.contains(sheet))
            return false;
        if (is(name, "NumberFormat")) {
            // Appended last, this entry overrides earlier ones for the cells it covers. Stored
            // values are not read again: "007" put before an "@" format is already the number 7,
            // put after it stays text.
            sheet->formats.append({m_area, value.toString()});
            return true;
        }
        if (is(name, "Value")) {
            if (value.userType() == QMetaType::QVariantList) {
                // Row by row from the top-left corner; what lies outside the
                // range is dropped, cells the array does not reach stay as they were.
                const QVariantList rows = value.toList();
                for (int r = 0; r < rows.size() && r < m_area.height(); ++r) {
                    const QVariant &rowValue = rows.at(r);
                    // A row that is not a list counts as a single cell, so the flat list {1, 2, 3}
                    // put into A1:A3 fills the column downwards.
                    const QVariantList cells = rowValue.userType() == QMetaType::QVariantList
                                                   ? rowValue.toList()
                                                   : QVariantList{rowValue};
                    for (int c = 0; c < cells.size() && c < m_area.width(); ++c)
                        setValue(*sheet, m_area.top() + r, m_area.left() + c, cells.at(c));
                }
                return true;
            }
            // A single value goes into every cell of the range; an empty one clears them all.
            for (int row = m_area.top(); row <= m_area.bottom(); ++row) {
                for (int column = m_area.left(); column <= m_area.right(); ++column)
                    setValue(*sheet, row, column, value);
            }
            return true;
        }
        return false;
    }
    return false;
}

// Stores one value under the format in force at this moment. An empty value removes the key, which
// keeps the rule that a cell is either absent or holds a real value.
void SpreadsheetDispatch::setValue(SpreadsheetSheet &sheet, int row, int column,
                                   const QVariant &value) const
{
    const bool textFormat = sheet.numberFormat(row, column) == QLatin1String("@");
    const QVariant stored = cellValue(value, textFormat);
    // The row fills the upper 32 bits and the column the lower: row 2, column 3 is
    // 0x0000000200000003.
    const quint64 key = SpreadsheetSheet::key(row, column);
    if (stored.isValid())
        sheet.cells.insert(key, stored);
    else
        sheet.cells.remove(key);
}

// A single cell gives its bare value. Anything larger gives a list of rows, each a list of cells,
// even for one row: A1:C1 yields one row of three. Empty cells appear as invalid variants to keep
// positions aligned, and putProperty accepts the same shape back.
QVariant SpreadsheetDispatch::rangeValue(const SpreadsheetSheet &sheet) const
{
    if (m_area.width() == 1 && m_area.height() == 1)
        return sheet.cells.value(SpreadsheetSheet::key(m_area.top(), m_area.left()));
    QVariantList rows;
    for (int row = m_area.top(); row <= m_area.bottom(); ++row) {
        QVariantList cells;
        for (int column = m_area.left(); column <= m_area.right(); ++column)
            cells.append(sheet.cells.value(SpreadsheetSheet::key(row, column)));
        // The explicit QVariant keeps the row nested; appending the list itself would add its
        // cells one by one and flatten the table.
        rows.append(QVariant(cells));
    }
    return rows;
}

// Walks the stored cells rather than the area, so fitting a huge range costs only as much as the
// sheet holds.
void SpreadsheetDispatch::autoFit(SpreadsheetSheet &sheet) const
{
    QMap<int, int> widest;
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        const int row = SpreadsheetSheet::rowOf(it.key());
        const int column = SpreadsheetSheet::columnOf(it.key());
        if (!m_area.contains(column, row))
            continue;
        const int width = shownWidth(it.value(), sheet.numberFormat(row, column));
        widest[column] = qMax(widest.value(column), width);
    }
    for (int column = m_area.left(); column <= m_area.right(); ++column) {
        // One character of margin is added before the cap: a longest text of 9 gives 10. A column
        // with no values in the area loses its stored width.
        if (widest.contains(column))
            sheet.columnWidths[column] = qMin(kMaxColumnWidth, widest.value(column) + 1.0);
        else
            sheet.columnWidths.remove(column);
    }
}

// The smallest rectangle around all stored cells and all formatted areas, so formatting alone
// extends it: a value in B2 and a format on D5:E6 give B2:E6. An untouched sheet answers A1, so
// callers get a real range.
QRect SpreadsheetDispatch::usedRange(const SpreadsheetSheet &sheet)
{
    QRect used;
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        const QRect cell(SpreadsheetSheet::columnOf(it.key()), SpreadsheetSheet::rowOf(it.key()), 1,
                         1);
        used = used.isNull() ? cell : used.united(cell);
    }
    for (const SpreadsheetFormat &format : sheet.formats)
        used = used.isNull() ? format.area : used.united(format.area);
    return used.isNull() ? QRect(1, 1, 1, 1) : used;
}
