#include "XlsxTableWriter.h"

#include "AtomicReplace.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QRect>
#include <QSet>
#include <QTemporaryDir>
#include <QVector>
#include <cmath>
#include <xlsxwriter.h>

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxTextLength = 32767;     // longest text a cell holds
constexpr double kMaxColumnWidth = 255.0; // widest column a sheet allows
// Formatted empty cells keep their format for areas up to this size only.
constexpr qint64 kMaxBlankCells = 1000000;

const QString kGeneral = QStringLiteral("General");
const QString kDateTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kText = QStringLiteral("@");

struct FormatArea
{
    QRect area; // x is the column, y the row, both counted from 1
    QString numberFormat;
};

// A text put into a cell is read the way typed input is: numbers and
// date-times become values.
QVariant typedInput(const QString &text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(number))
        return number;
    static const char *const dateTimeFormats[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy/MM/dd HH:mm:ss",
        "yyyy-MM-dd HH:mm",    "yyyy/MM/dd HH:mm",
    };
    for (const char *format : dateTimeFormats) {
        const QDateTime dateTime = QDateTime::fromString(text, QLatin1String(format));
        if (dateTime.isValid())
            return dateTime;
    }
    for (const char *format : {"yyyy-MM-dd", "yyyy/MM/dd"}) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    return text;
}

// What a cell holds for a model value: a double, bool, QDateTime or QString;
// invalid for an empty cell. A text cell keeps texts as they are.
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
        text = numberFormat == kGeneral ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : numberFormat;
        break;
    case QMetaType::Double:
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
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

class SheetWriter
{
public:
    SheetWriter(lxw_workbook *workbook, lxw_worksheet *sheet) : m_workbook(workbook), m_sheet(sheet)
    {
    }

    // Areas given later win where they overlap.
    void addFormat(const QRect &area, const QString &numberFormat)
    {
        m_areas.append({area, numberFormat});
    }

    QString numberFormat(int row, int column) const
    {
        for (int i = m_areas.size() - 1; i >= 0; --i) {
            if (m_areas.at(i).area.contains(column, row))
                return m_areas.at(i).numberFormat;
        }
        return kGeneral;
    }

    void put(int row, int column, const QVariant &value)
    {
        const QString numberFormat = this->numberFormat(row, column);
        const QVariant stored = cellValue(value, numberFormat == kText);
        if (!stored.isValid())
            return;
        m_filled.insert(key(row, column));
        m_ok = writeCell(lxw_row_t(row - 1), lxw_col_t(column - 1), stored, numberFormat) && m_ok;
        int &widest = m_widest[column];
        widest = qMax(widest, shownWidth(stored, numberFormat));
    }

    // Formatted cells without a value keep their format, as a saved workbook does.
    void finish()
    {
        for (const FormatArea &area : qAsConst(m_areas)) {
            if (qint64(area.area.width()) * area.area.height() > kMaxBlankCells)
                continue;
            for (int row = area.area.top(); row <= area.area.bottom(); ++row) {
                for (int column = area.area.left(); column <= area.area.right(); ++column) {
                    if (m_filled.contains(key(row, column)))
                        continue;
                    m_filled.insert(key(row, column));
                    if (lxw_format *cellFormat = format(numberFormat(row, column)))
                        m_ok = worksheet_write_blank(m_sheet, lxw_row_t(row - 1),
                                                     lxw_col_t(column - 1),
                                                     cellFormat) == LXW_NO_ERROR &&
                               m_ok;
                }
            }
        }
        for (auto it = m_widest.cbegin(); it != m_widest.cend(); ++it) {
            const auto column = lxw_col_t(it.key() - 1);
            const double width = qMin(kMaxColumnWidth, it.value() + 1.0);
            m_ok = worksheet_set_column(m_sheet, column, column, width, nullptr) == LXW_NO_ERROR &&
                   m_ok;
        }
    }

    bool ok() const { return m_ok; }

private:
    static quint64 key(int row, int column)
    {
        return (quint64(quint32(row)) << 32) | quint32(column);
    }

    lxw_format *format(const QString &numberFormat)
    {
        if (numberFormat.isEmpty() || numberFormat == kGeneral)
            return nullptr;
        lxw_format *&cached = m_formats[numberFormat];
        if (!cached) {
            cached = workbook_add_format(m_workbook);
            if (cached)
                format_set_num_format(cached, numberFormat.toUtf8().constData());
        }
        return cached;
    }

    bool writeCell(lxw_row_t row, lxw_col_t column, const QVariant &value,
                   const QString &numberFormat)
    {
        lxw_format *cellFormat = format(numberFormat);
        switch (value.userType()) {
        case QMetaType::Double:
            return worksheet_write_number(m_sheet, row, column, value.toDouble(), cellFormat) ==
                   LXW_NO_ERROR;
        case QMetaType::Bool:
            return worksheet_write_boolean(m_sheet, row, column, value.toBool(), cellFormat) ==
                   LXW_NO_ERROR;
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            const QDate date = dateTime.date();
            const QTime time = dateTime.time();
            if (date.year() >= 1900 && date.year() <= 9999) {
                // A date-time typed into a General cell gets a date format, as typing it would.
                if (!cellFormat)
                    cellFormat = format(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
                lxw_datetime stamp{date.year(),   date.month(),
                                   date.day(),    time.hour(),
                                   time.minute(), time.second() + time.msec() / 1000.0};
                return worksheet_write_datetime(m_sheet, row, column, &stamp, cellFormat) ==
                       LXW_NO_ERROR;
            }
            break;
        }
        default:
            break;
        }
        const QByteArray text = value.toString().left(kMaxTextLength).toUtf8();
        return worksheet_write_string(m_sheet, row, column, text.constData(), cellFormat) ==
               LXW_NO_ERROR;
    }

    lxw_workbook *m_workbook;
    lxw_worksheet *m_sheet;
    QVector<FormatArea> m_areas;
    QHash<QString, lxw_format *> m_formats;
    QSet<quint64> m_filled;
    QMap<int, int> m_widest; // column (from 1) to widest shown text
    bool m_ok = true;
};

void fillSheet(SheetWriter &sheet, QAbstractTableModel *model)
{
    const int columns = model->columnCount(QModelIndex());
    const int rows = model->rowCount(QModelIndex());

    for (int c = 0; c < columns && c < kMaxColumns; ++c)
        sheet.put(1, c + 1, model->headerData(c, Qt::Horizontal, Qt::DisplayRole));

    // Without data rows the areas from row 2 would run backwards into the header
    // row; past the sheet's last row or column there is no area at all.
    if (rows <= 0 || rows + 1 > kMaxRows)
        return;
    const int lastRow = rows + 1;
    sheet.addFormat(QRect(QPoint(2, 2), QPoint(2, lastRow)), kDateTime);
    if (columns < 1 || columns > kMaxColumns)
        return;
    // Like a range "C2:A11", the text area of a narrow table reaches back to its last column.
    sheet.addFormat(QRect(QPoint(qMin(3, columns), 2), QPoint(qMax(3, columns), lastRow)), kText);

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model->index(r, c);
            if (index.isValid())
                sheet.put(r + 2, c + 1, model->data(index, Qt::DisplayRole));
        }
    }
}

} // namespace

QString XlsxTableWriter::columnLetters(int count)
{
    QString letters;
    for (int n = count; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

bool XlsxTableWriter::write(QAbstractTableModel *model, const QString &fileName)
{
    if (fileName.isEmpty() || !model)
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
    lxw_worksheet *worksheet = workbook_add_worksheet(workbook, "Sheet1");
    bool ok = worksheet != nullptr;
    if (ok) {
        SheetWriter sheet(workbook, worksheet);
        fillSheet(sheet, model);
        sheet.finish();
        ok = sheet.ok();
    }
    const lxw_error closed = workbook_close(workbook);
    if (!ok || closed != LXW_NO_ERROR) {
        qDebug() << "XlsxTableWriter: workbook not written:" << lxw_strerror(closed);
        return false;
    }
    return AtomicReplace::fromFile(scratchFile, fileName);
}
