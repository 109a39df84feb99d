#include "XlsxTableWriter.h"

#include "XlsxSheetWriter.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QRect>
#include <QSet>
#include <QVector>
#include <cmath>

namespace {

constexpr int kMaxColumns = 16384;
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

// The table's cells as one sheet gets them: typed by their column's format, formatted
// areas completed with blanks, every column fitted to its widest cell. Built in memory,
// the blanks are added at the end, as they always were; streaming, row by row.
class TableSheet
{
public:
    TableSheet(XlsxSheetWriter &writer, bool streaming) : m_writer(writer), m_streaming(streaming)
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
        if (m_streaming)
            m_rowFilled.insert(column);
        else
            m_filled.insert(key(row, column));
        m_writer.writeCell(row, column, stored, numberFormat);
        int &widest = m_widest[column];
        widest = qMax(widest, shownWidth(stored, numberFormat));
    }

    // Streaming: the row's formatted cells without a value, before the next row starts.
    void endRow(int row)
    {
        if (!m_streaming)
            return;
        for (const FormatArea &area : qAsConst(m_areas)) {
            if (row < area.area.top() || row > area.area.bottom() || tooLarge(area))
                continue;
            for (int column = area.area.left(); column <= area.area.right(); ++column) {
                if (m_rowFilled.contains(column))
                    continue;
                m_rowFilled.insert(column);
                m_writer.writeBlank(row, column, numberFormat(row, column));
            }
        }
        m_rowFilled.clear();
    }

    // Formatted cells without a value keep their format, as a saved workbook does.
    void finish()
    {
        for (const FormatArea &area : qAsConst(m_areas)) {
            if (m_streaming || tooLarge(area))
                continue;
            for (int row = area.area.top(); row <= area.area.bottom(); ++row) {
                for (int column = area.area.left(); column <= area.area.right(); ++column) {
                    if (m_filled.contains(key(row, column)))
                        continue;
                    m_filled.insert(key(row, column));
                    m_writer.writeBlank(row, column, numberFormat(row, column));
                }
            }
        }
        for (auto it = m_widest.cbegin(); it != m_widest.cend(); ++it)
            m_writer.setColumnWidth(it.key(), qMin(kMaxColumnWidth, it.value() + 1.0));
    }

private:
    static quint64 key(int row, int column)
    {
        return (quint64(quint32(row)) << 32) | quint32(column);
    }
    static bool tooLarge(const FormatArea &area)
    {
        return qint64(area.area.width()) * area.area.height() > kMaxBlankCells;
    }

    XlsxSheetWriter &m_writer;
    const bool m_streaming;
    QVector<FormatArea> m_areas;
    QSet<quint64> m_filled;
    QSet<int> m_rowFilled; // streaming: the columns of the current row written
    QMap<int, int> m_widest; // column (from 1) to widest shown text
};

// One sheet: the header, then data rows [first, first + count) of the model.
ExportStatus::Outcome fillSheet(TableSheet &sheet, QAbstractTableModel *model, int first,
                                int count, int tableRows, ExportProgress &progress)
{
    const int columns = model->columnCount(QModelIndex());

    for (int c = 0; c < columns && c < kMaxColumns; ++c)
        sheet.put(1, c + 1, model->headerData(c, Qt::Horizontal, Qt::DisplayRole));
    sheet.endRow(1);

    // Without data rows the areas from row 2 would run backwards into the header row.
    if (count <= 0)
        return ExportStatus::Written;
    const int lastRow = count + 1;
    sheet.addFormat(QRect(QPoint(2, 2), QPoint(2, lastRow)), kDateTime);
    // Past the sheet's last column there is no area at all.
    if (columns < 1 || columns > kMaxColumns)
        return ExportStatus::Written;
    // Like a range "C2:A11", the text area of a narrow table reaches back to its last column.
    sheet.addFormat(QRect(QPoint(qMin(3, columns), 2), QPoint(qMax(3, columns), lastRow)), kText);

    for (int r = 0; r < count; ++r) {
        const int row = first + r;
        if (!progress.step(row))
            return ExportStatus::Cancelled;
        // Rows gone from under the export (the table was emptied) cannot be written.
        if (r % 4096 == 0 && model->rowCount(QModelIndex()) < tableRows)
            return ExportStatus::Failed;
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model->index(row, c);
            if (index.isValid())
                sheet.put(r + 2, c + 1, model->data(index, Qt::DisplayRole));
        }
        sheet.endRow(r + 2);
    }
    return ExportStatus::Written;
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
    ExportProgress quiet;
    return write(model, fileName, quiet).ok();
}

ExportStatus XlsxTableWriter::write(QAbstractTableModel *model, const QString &fileName,
                                    ExportProgress &progress)
{
    return write(model, fileName, progress, Limits());
}

QString XlsxTableWriter::sheetName(int index)
{
    return QStringLiteral("Sheet%1").arg(index + 1);
}

ExportStatus XlsxTableWriter::write(QAbstractTableModel *model, const QString &fileName,
                                    ExportProgress &progress, const Limits &limits)
{
    ExportStatus status;
    if (fileName.isEmpty() || !model)
        return status;
    // Rows that arrive meanwhile are for the next export.
    const int rows = model->rowCount(QModelIndex());
    const int perSheet = qMax(1, limits.rowsPerSheet - 1); // the header takes a row
    const bool streaming = rows > limits.inMemoryRows;
    XlsxSheetWriter writer;
    if (!writer.open(fileName, sheetName(0), streaming))
        return status;
    progress.start(rows);
    int first = 0;
    do {
        if (first > 0 && !writer.addSheet(sheetName(writer.sheetCount())))
            return status;
        const int count = qMin(perSheet, rows - first);
        TableSheet sheet(writer, streaming);
        status.outcome = fillSheet(sheet, model, first, count, rows, progress);
        if (status.outcome != ExportStatus::Written)
            return status;
        sheet.finish();
        first += count;
    } while (first < rows);
    if (!progress.finish()) {
        status.outcome = ExportStatus::Cancelled;
        return status;
    }
    status.outcome = writer.commit() ? ExportStatus::Written : ExportStatus::Failed;
    status.rows = rows;
    status.sheets = writer.sheetCount();
    return status;
}
