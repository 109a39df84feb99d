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

constexpr int kMaxRows = 1048576;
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

// The table's cells as the sheet gets them: typed by their column's format,
// formatted areas completed with blanks, every column fitted to its widest cell.
class TableSheet
{
public:
    explicit TableSheet(XlsxSheetWriter &writer) : m_writer(writer) {}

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
        m_writer.writeCell(row, column, stored, numberFormat);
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

    XlsxSheetWriter &m_writer;
    QVector<FormatArea> m_areas;
    QSet<quint64> m_filled;
    QMap<int, int> m_widest; // column (from 1) to widest shown text
};

void fillSheet(TableSheet &sheet, QAbstractTableModel *model)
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
    XlsxSheetWriter writer;
    if (!writer.open(fileName, QStringLiteral("Sheet1")))
        return false;
    TableSheet sheet(writer);
    fillSheet(sheet, model);
    sheet.finish();
    return writer.commit();
}
