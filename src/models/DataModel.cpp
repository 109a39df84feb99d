/*
 * Presents records as a read-only Qt table without keeping all of them in memory. Each row is one
 * number in m_slots: a key the record source can read back or, with HeldBit set, an index into
 * m_held. Cell reads go through rowRecord(), which tries memory, then the cached pages, then has
 * records() fetch a page from the source. The source's signals drive settleKeys() and keepKeys(),
 * which move rows into m_held when the source cannot supply them or is about to drop them. Set the
 * source before adding rows with keys; without one, addData() holds the record itself.
 */
#include "DataModel.h"

#include "RecordSource.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace {

// Only the fallback in dateText() uses this pattern; the fields written by hand there have to keep
// the same layout.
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
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day); // one calendar split, not three
    // The code below writes one UTF-16 unit per digit and four digits for the year. Digits that
    // need a surrogate pair and years outside 0 to 9999 take the general route.
    if (zero.isSurrogate() || year < 0 || year > 9999)
        return locale.toString(dateTime, kDateFormat);

    const QTime time = dateTime.time();
    // The rows of one second show the same text: the last one made on this thread is kept.
    struct Last
    {
        qint64 day = 0;
        int second = -1;
        char16_t zero = 0;
        QString text;
    };
    // One per thread, so no lock is needed. The initial second of -1 matches no real time, so a
    // thread's first call builds its text.
    thread_local Last last;
    const qint64 julianDay = date.toJulianDay();
    // Second of the day: 13:05:09 gives 47109. The zero digit is compared as well, because the
    // default locale can change between calls.
    const int second = time.msecsSinceStartOfDay() / 1000;
    if (last.second == second && last.day == julianDay && last.zero == zero.unicode())
        return last.text;
    // Four year digits, five two-digit fields and five separators make 19 characters. The buffer
    // starts uninitialized, so the calls below must fill every one.
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    // Fills a field from its right end, which pads short values with zeros: put(7, 2) writes 7,
    // then 0, and gives 07. The output pointer then steps past the field.
    auto put = [&out, zero](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = QChar(ushort(zero.unicode() + value % 10));
            value /= 10;
        }
        out += width;
    };
    put(year, 4);
    *out++ = QLatin1Char('-');
    put(month, 2);
    *out++ = QLatin1Char('-');
    put(day, 2);
    *out++ = QLatin1Char(' ');
    put(time.hour(), 2);
    *out++ = QLatin1Char(':');
    put(time.minute(), 2);
    *out++ = QLatin1Char(':');
    put(time.second(), 2);
    last.day = julianDay;
    last.second = second;
    last.zero = zero.unicode();
    last.text = text;
    return text;
}

} // namespace

DataModel::DataModel(DMMData::DataMode mode, QList<Column *> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_table(ModeColumns::of(mode))
{
    // The cell and title methods use m_table without a check, so the mode must be one that
    // ModeColumns has a table for.
    Q_ASSERT(m_table);
}

// A table item has no children; answering the row count for a valid parent would make
// views and proxies believe every cell is a subtree.
int DataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_slots.size());
}

int DataModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

DMMData *DataModel::recordAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return nullptr;
    // The page cache keeps the record alive until the next page is read.
    return rowRecord(index.row()).data();
}

QVariant DataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() < 0 || !index.model())
        return QVariant();
    // A reference, not a copy: asked for every cell, and nothing in this call reads another
    // page that could let the cached one go.
    const QSharedPointer<DMMData> &held = rowRecord(index.row());
    DMMData *record = held.data();
    if (!record)
        return QVariant();
    // Answered before the holds() test below, because cell() makes that test itself and may give a
    // dash first, which does not depend on the record.
    if (role == Qt::DisplayRole)
        return cell(index.row(), *record, index.column());
    if (!m_table->holds(record))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

// Follows the same order as cell(), and a change to one belongs in the other, or exports would
// differ from the screen. The negative column is tested here since callers pass plain numbers; for
// cell(), data() has done so.
QString DataModel::cellText(int row, DMMData &record, int column) const
{
    // cell() without its QVariant: exports ask this for every cell of every row.
    if (column < 0)
        return QString();
    const bool inTable = column < m_table->count();
    if (m_stored && inTable && m_table->at(column).storedDash)
        return QStringLiteral("-");
    if (!m_table->holds(&record))
        return QString();
    if (inTable && m_table->at(column).cell)
        return m_table->at(column).cell(record);
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 1:
        return dateText(record.dateTime);
    case 2:
        return DMMData::modeText(record.mode);
    default:
        return QString();
    }
}

// The first rule that applies decides: a dash for storedDash columns while m_stored is set,
// nothing for a record the table does not hold, the column's own function, then the built-in
// columns 0 to 2. The holds() test must come before the column's function receives the record.
QVariant DataModel::cell(int row, DMMData &record, int column) const
{
    const bool inTable = column < m_table->count();
    if (m_stored && inTable && m_table->at(column).storedDash)
        return QStringLiteral("-");
    if (!m_table->holds(&record))
        return QVariant();
    if (inTable && m_table->at(column).cell)
        return m_table->at(column).cell(record);
    switch (column) {
    case 0:
        return row + 1;
    case 1:
        return dateText(record.dateTime);
    case 2:
        return DMMData::modeText(record.mode);
    default:
        return QVariant();
    }
}

QString DataModel::getMainTitle() const
{
    return headerTitle(m_table->mainColumn());
}

QVariant DataModel::getMainValue(int row) const
{
    return displayAt(row, m_table->mainColumn());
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
    // Gives exporters and settings the untranslated name, which stays the same when the interface
    // language changes.
    if (role == Qt::UserRole + 1)
        return column->name;
    return QVariant();
}

Qt::ItemFlags DataModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

// Key 0 means the record has no stored copy, so the model holds it until clear().
int DataModel::addData(QSharedPointer<DMMData> data)
{
    return addData(std::move(data), 0);
}

int DataModel::addData(QSharedPointer<DMMData> data, quint64 key)
{
    const int n = int(m_slots.size());
    RecordSource::KeyState state = RecordSource::KeyState::Lost;
    // A key with HeldBit set cannot go into a slot, where it would be read as an index into
    // m_held. Such a key counts as Lost and the record is held instead.
    if (key != 0 && !(key & HeldBit) && m_source)
        state = m_source->state(key);
    beginInsertRows(QModelIndex(), n, n);
    if (state == RecordSource::KeyState::Lost) {
        m_slots.append(HeldBit | quint64(m_held.size()));
        m_held.push_back(data);
    } else {
        m_slots.append(key);
        // The source may not be able to read a waiting key back yet, so the record is kept beside
        // it. Rows enter in rising order, which the binary search in inMemory() needs.
        if (state == RecordSource::KeyState::Waiting)
            m_waiting.emplace_back(n, data);
    }
    // Set before endInsertRows(), which lets views ask for the new row at once; the newest row is
    // then answered without a fetch.
    m_lastRow = n;
    m_last = std::move(data);
    endInsertRows();
    return n + 1;
}

void DataModel::setRecordSource(RecordSource *source)
{
    // The old source must stop signalling first, or its key ranges would be applied to rows of the
    // new one.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &RecordSource::keysSettled, this, &DataModel::settleKeys);
        connect(source, &RecordSource::keysAboutToGo, this, &DataModel::keepKeys);
    }
}

void DataModel::settleKeys()
{
    // The source reads back in arrival order: the oldest waiting row settles first.
    bool changed = false;
    while (!m_waiting.empty() && m_source) {
        auto &front = m_waiting.front();
        // This slot is a plain key: keepKeys() removes the waiting entries of rows it has turned
        // into m_held indexes.
        const quint64 key = m_slots.at(front.first);
        const RecordSource::KeyState state = m_source->state(key);
        if (state == RecordSource::KeyState::Waiting)
            break;
        if (state == RecordSource::KeyState::Lost) {
            // Never written: the table is now its only keeper.
            m_slots.set(front.first, HeldBit | quint64(m_held.size()));
            m_held.push_back(std::move(front.second));
            changed = true;
        }
        m_waiting.pop_front();
    }
    if (changed)
        m_slots.squeeze();
}

// Both ends of the key range are included. The source must still be able to read these keys while
// this runs, since rows not in memory are fetched here.
void DataModel::keepKeys(quint64 first, quint64 last)
{
    // What the table shows stays, whatever happens to the store: read those rows now.
    std::vector<int> rows;
    for (qint64 row = 0; row < m_slots.size(); ++row) {
        const quint64 slot = m_slots.at(row);
        if (!(slot & HeldBit) && slot >= first && slot <= last)
            rows.push_back(int(row));
    }
    // Caps one fetch at 4096 keys, however many rows the range covers.
    constexpr size_t Chunk = 4096;
    for (size_t begin = 0; begin < rows.size(); begin += Chunk) {
        const size_t end = std::min(rows.size(), begin + Chunk);
        QVector<QSharedPointer<DMMData>> records(int(end - begin));
        QVector<quint64> keys;
        QVector<int> at;
        for (size_t i = begin; i < end; ++i) {
            records[int(i - begin)] = inMemory(rows[i]);
            if (!records[int(i - begin)]) {
                keys.append(m_slots.at(rows[i]));
                // Remembers where in the chunk each fetched record belongs, as rows already in
                // memory leave gaps in the key list.
                at.append(int(i - begin));
            }
        }
        if (!keys.isEmpty() && m_source) {
            const QVector<QSharedPointer<DMMData>> read = m_source->fetch(keys);
            for (int i = 0; i < at.size() && i < read.size(); ++i)
                records[at.at(i)] = read.at(i);
        }
        for (size_t i = begin; i < end; ++i) {
            m_slots.set(rows[i], HeldBit | quint64(m_held.size()));
            m_held.push_back(records[int(i - begin)]);
        }
    }
    // Rows that now have an m_held index must leave the waiting list, because settleKeys() would
    // pass that index to the source as a key.
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [this](const std::pair<int, QSharedPointer<DMMData>> &w) {
                                       return (m_slots.at(w.first) & HeldBit) != 0;
                                   }),
                    m_waiting.end());
    m_slots.squeeze();
}

void DataModel::clear()
{
    if (m_slots.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(m_slots.size()) - 1);
    // Only our references go; a record lives on while the chart or a panel holds it, and
    // the source keeps what it has.
    m_slots.clear();
    // Swapping with an empty deque also gives its memory back, which clear() need not do.
    std::deque<QSharedPointer<DMMData>>().swap(m_held);
    std::deque<std::pair<int, QSharedPointer<DMMData>>>().swap(m_waiting);
    m_lastRow = -1;
    m_last.reset();
    // Pages are found by row number alone, so any left here would show old records in rows added
    // later.
    m_pages.clear();
    endRemoveRows();
}

const QSharedPointer<DMMData> &DataModel::noRecord()
{
    static const QSharedPointer<DMMData> none;
    return none;
}

// Finds a record without asking the source, and gives an empty pointer when only the key is known.
// The reference points into the model's own containers, so copy it before anything changes the
// rows.
const QSharedPointer<DMMData> &DataModel::inMemory(int row) const
{
    const quint64 slot = m_slots.at(row);
    if (slot & HeldBit)
        return m_held[size_t(slot & ~HeldBit)];
    if (row == m_lastRow)
        return m_last;
    // Rows before the oldest waiting one cannot be in the list, so most reads of a long table skip
    // the search.
    if (!m_waiting.empty() && row >= m_waiting.front().first) {
        const auto it = std::lower_bound(m_waiting.begin(), m_waiting.end(), row,
                                         [](const std::pair<int, QSharedPointer<DMMData>> &w, int r) {
                                             return w.first < r;
                                         });
        if (it != m_waiting.end() && it->first == row)
            return it->second;
    }
    return noRecord();
}

// The reference may point into a cached page and lasts only until another page is read or the rows
// change. A row outside the table gives an empty pointer.
const QSharedPointer<DMMData> &DataModel::rowRecord(int row) const
{
    if (row < 0 || row >= m_slots.size())
        return noRecord();
    if (const QSharedPointer<DMMData> &record = inMemory(row))
        return record;
    const auto at = [](const Page &page, int i) -> const QSharedPointer<DMMData> & {
        return i < page.records.size() ? page.records.at(i) : noRecord();
    };

    // Rounds down to the start of the row's page, so neighbouring rows share one fetch.
    const int first = row - row % PageRows;
    for (Page &page : m_pages) {
        if (page.first != first)
            continue;
        page.used = ++m_clock;
        // A page read while the table was shorter lacks the rows added since.
        if (row - first >= page.records.size())
            page.records = records(first, PageRows);
        return at(page, row - first);
    }
    Page page;
    page.first = first;
    page.used = ++m_clock;
    page.records = records(first, PageRows);
    // With the cache full, the page with the lowest use stamp, the one unused for longest, is
    // replaced.
    if (int(m_pages.size()) >= CachePages) {
        const auto oldest = std::min_element(m_pages.begin(), m_pages.end(),
                                             [](const Page &a, const Page &b) { return a.used < b.used; });
        *oldest = std::move(page);
        return at(*oldest, row - first);
    }
    m_pages.push_back(std::move(page));
    return at(m_pages.back(), row - first);
}

int DataModel::cachedRecords() const
{
    int n = 0;
    for (const Page &page : m_pages)
        n += page.records.size();
    return n;
}

// Reads every row: from a source that is a read of the whole table, meant for reports and
// tests; exports go a chunk at a time through records().
QList<QSharedPointer<DMMData>> DataModel::getData() const
{
    QList<QSharedPointer<DMMData>> list;
    const int rows = rowCount();
    list.reserve(rows);
    // Splits the read into bounded fetches: 10000 rows come as 4096, 4096 and 1808, since
    // records() stops at the end of the table.
    constexpr int Chunk = 4096;
    for (int first = 0; first < rows; first += Chunk) {
        for (QSharedPointer<DMMData> &record : records(first, Chunk))
            list.append(std::move(record));
    }
    return list;
}

// The returned copy shares ownership, so unlike the plain pointer from recordAt() it stays valid
// after its page is dropped.
QSharedPointer<DMMData> DataModel::recordAtRow(int row) const
{
    return rowRecord(row);
}

// Entry i belongs to row begin + i. A record the source does not return stays as an empty pointer,
// so later entries keep their places.
QVector<QSharedPointer<DMMData>> DataModel::records(int first, int count) const
{
    QVector<QSharedPointer<DMMData>> list;
    const qint64 begin = qMax(0, first);
    // Added in 64 bits, so a large count cannot overflow. A negative start is cut off rather than
    // shifted: first -5 with count 10 gives rows 0 to 4.
    const qint64 end = qMin(qint64(m_slots.size()), qint64(first) + qMax(0, count));
    if (begin >= end)
        return list;
    list.resize(int(end - begin));
    QVector<quint64> keys;
    QVector<int> at;
    for (qint64 row = begin; row < end; ++row) {
        QSharedPointer<DMMData> record = inMemory(int(row));
        if (record) {
            list[int(row - begin)] = std::move(record);
        } else {
            keys.append(m_slots.at(row));
            at.append(int(row - begin));
        }
    }
    if (keys.isEmpty() || !m_source)
        return list;
    const QVector<QSharedPointer<DMMData>> read = m_source->fetch(keys);
    for (int i = 0; i < at.size() && i < read.size(); ++i)
        list[at.at(i)] = read.at(i);
    return list;
}

// Lets a caller do the fetching itself. Both lists have one entry per row: a row in memory has its
// record in held and key 0, another row has its slot's key and an empty pointer. held must not be
// null.
QVector<quint64> DataModel::keys(int first, int count, QVector<QSharedPointer<DMMData>> *held) const
{
    QVector<quint64> keys;
    held->clear();
    const qint64 begin = qMax(0, first);
    const qint64 end = qMin(qint64(m_slots.size()), qint64(first) + qMax(0, count));
    if (begin >= end)
        return keys;
    keys.resize(int(end - begin));
    held->resize(int(end - begin));
    for (qint64 row = begin; row < end; ++row) {
        if (const QSharedPointer<DMMData> &record = inMemory(int(row)))
            (*held)[int(row - begin)] = record;
        else
            keys[int(row - begin)] = m_slots.at(row);
    }
    return keys;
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
    const ModeColumns *table = ModeColumns::of(mode);
    // A mode without a table gives an empty list.
    return table ? table->createColumns() : QList<Column *>();
}

QString DataModel::headerTitle(int column) const
{
    return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QVariant DataModel::displayAt(int row, int column) const
{
    // For a row or column outside the table index() returns an invalid index, and data() answers
    // that with an empty QVariant.
    return data(index(row, column), Qt::DisplayRole);
}
