#include "DataModel.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

struct ColumnSource
{
    const char *title;
    const char *name; // null: the same as the title's source text
};

// lupdate picks the titles up from here; they are translated when a list is built.
const ColumnSource kShared[] = {
    {QT_TRANSLATE_NOOP("TemplateWindow", "No."), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Date/Time"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Mode"), nullptr},
};

const ColumnSource kIR[] = {
    {QT_TRANSLATE_NOOP("TemplateWindow", "RES"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "LC"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Out"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "DAR"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "PI"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Time"), nullptr},
};

const ColumnSource kTime[] = {
    {QT_TRANSLATE_NOOP("TemplateWindow", "RES"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Time"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "LC"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Out"), nullptr},
};

const ColumnSource kPI[] = {
    {QT_TRANSLATE_NOOP("TemplateWindow", "RES1"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "RES2"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "PI"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Time"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set1"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set2"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "LC"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Out"), nullptr},
};

const ColumnSource kDAR[] = {
    {QT_TRANSLATE_NOOP("TemplateWindow", "RES1"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "RES2"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "DAR"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Time"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set1"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set2"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "LC"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Out"), nullptr},
};

const ColumnSource kCOMP[] = {
    {QT_TRANSLATE_NOOP("TemplateWindow", "RES-COMP"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "RES"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "Result"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "LC"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Out"), nullptr},
};

const ColumnSource kCAP[] = {
    {QT_TRANSLATE_NOOP("TemplateWindow", "CAP"), nullptr},
    {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr},
};

const ColumnSource kVOLT[] = {
    {QT_TRANSLATE_NOOP("TemplateWindow", "VOLT"), nullptr},
    // Shown as "ACDC" untranslated, but known to exporters by its long name.
    {QT_TRANSLATE_NOOP("TemplateWindow", "ACDC"), "AC/DC"},
};

const ColumnSource kRES[] = {
    {QT_TRANSLATE_NOOP("TemplateWindow", "RES"), nullptr},
};

template<size_t N>
void appendColumns(QList<Column *> &list, const ColumnSource (&sources)[N])
{
    for (const ColumnSource &s : sources) {
        list.append(new Column{QCoreApplication::translate("TemplateWindow", s.title),
                               QString::fromUtf8(s.name ? s.name : s.title)});
    }
}

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// QLocale().toString(dateTime, kDateFormat), without parsing the pattern on every cell:
// this column is read for every row on each repaint and export. The pattern holds only
// numbers and fixed separators, so the locale contributes nothing but its digits.
QString dateText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QLocale locale;
    const QChar zero = locale.zeroDigit();
    const QDate date = dateTime.date();
    if (zero.isSurrogate() || date.year() < 0 || date.year() > 9999)
        return locale.toString(dateTime, kDateFormat);

    const QTime time = dateTime.time();
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    auto put = [&out, zero](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = QChar(ushort(zero.unicode() + value % 10));
            value /= 10;
        }
        out += width;
    };
    put(date.year(), 4);
    *out++ = QLatin1Char('-');
    put(date.month(), 2);
    *out++ = QLatin1Char('-');
    put(date.day(), 2);
    *out++ = QLatin1Char(' ');
    put(time.hour(), 2);
    *out++ = QLatin1Char(':');
    put(time.minute(), 2);
    *out++ = QLatin1Char(':');
    put(time.second(), 2);
    return text;
}

} // namespace

DataModel::DataModel(QList<Column *> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

// A table item has no children; answering the row count for a valid parent would make
// views and proxies believe every cell is a subtree.
int DataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DataModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

DMMData *DataModel::recordAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return nullptr;
    // A plain index kept across clear() can point past the rows.
    if (size_t(index.row()) >= m_rows.size())
        return nullptr;
    return m_rows[size_t(index.row())].data();
}

QVariant DataModel::data(const QModelIndex &index, int role) const
{
    const DMMData *record = recordAt(index);
    if (!record)
        return QVariant();

    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();

    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return dateText(record->dateTime);
    case 2:
        return DMMData::modeText(record->mode);
    default:
        return QVariant();
    }
}

QVariant DataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    const Column *column = m_columns.value(section, nullptr);
    if (!column)
        return QVariant();
    if (role == Qt::DisplayRole)
        return column->title;
    if (role == Qt::UserRole + 1)
        return column->name;
    return QVariant();
}

Qt::ItemFlags DataModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

int DataModel::addData(QSharedPointer<DMMData> data)
{
    const int n = int(m_rows.size());
    beginInsertRows(QModelIndex(), n, n);
    m_rows.push_back(std::move(data));
    endInsertRows();
    return n + 1;
}

void DataModel::clear()
{
    if (m_rows.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
    // Only our references go; a record lives on while the chart or a panel holds it.
    std::deque<QSharedPointer<DMMData>>().swap(m_rows);
    endRemoveRows();
}

QList<QSharedPointer<DMMData>> DataModel::getData() const
{
    QList<QSharedPointer<DMMData>> list;
    list.reserve(int(m_rows.size()));
    for (const QSharedPointer<DMMData> &row : m_rows)
        list.append(row);
    return list;
}

QString DataModel::getVOLTViewStr(QSharedPointer<DMMDataVOLT> data)
{
    return data ? data->volt.toString() : QString();
}

QString DataModel::getCAPViewStr(QSharedPointer<DMMDataCAP> data)
{
    return data ? data->cap.toString() : QString();
}

QList<Column *> DataModel::createColumns(DMMData::DataMode mode)
{
    QList<Column *> list;
    switch (mode) {
    case DMMData::dmIR: appendColumns(list, kShared); appendColumns(list, kIR); break;
    case DMMData::dmTime: appendColumns(list, kShared); appendColumns(list, kTime); break;
    case DMMData::dmPI: appendColumns(list, kShared); appendColumns(list, kPI); break;
    case DMMData::dmDAR: appendColumns(list, kShared); appendColumns(list, kDAR); break;
    case DMMData::dmCOMP: appendColumns(list, kShared); appendColumns(list, kCOMP); break;
    case DMMData::dmCAP: appendColumns(list, kShared); appendColumns(list, kCAP); break;
    case DMMData::dmVOLT: appendColumns(list, kShared); appendColumns(list, kVOLT); break;
    case DMMData::dmRES: appendColumns(list, kShared); appendColumns(list, kRES); break;
    }
    return list;
}

QString DataModel::headerTitle(int column) const
{
    return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QVariant DataModel::displayAt(int row, int column) const
{
    return data(index(row, column), Qt::DisplayRole);
}

// Repairs a non-finite number in the record itself (ValueBox::toString), so the chart and
// the panels see the same 0 as the table.
QString DataModel::valueText(ValueBox &box, bool over)
{
    return over ? QLatin1Char('>') + box.toString() : box.toString();
}

QString DataModel::intText(const ValueBoxInt &box)
{
    return box.toString();
}

QString DataModel::timeText(quint16 time)
{
    return TimeBox::convertString(time);
}
