// Rows added under a key: the model keeps the key, holds the record only until its source
// can read it back, and reads rows back a page at a time into a bounded cache.

#include "ModelFixtures.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

using namespace fixtures;

namespace {

// RES records numbered by their key, made when asked for: a million rows cost no memory.
class NumberedSource : public RecordSource
{
public:
    // Static, so a test can also make a record for a row without a key. Key 42 gives the text "42"
    // and the value 42.0, and resText(42) gives the cell text to expect from it.
    static QSharedPointer<DMMData> make(quint64 key)
    {
        auto r = QSharedPointer<DMMDataRES>::create();
        r->res = {QString::number(key), double(key), kOhm};
        r->mode = DMMData::dmRES;
        r->dateTime = stamp();
        return r;
    }
    KeyState state(quint64) const override { return KeyState::Kept; }
    // One record per key, in the order asked, so the caller can match results to rows by position.
    // The two counters let a test tell one page per query from row-by-row or whole-table reading.
    QVector<QSharedPointer<DMMData>> fetch(const QVector<quint64> &keys) override
    {
        ++fetches;
        largest = qMax(largest, keys.size());
        QVector<QSharedPointer<DMMData>> out;
        out.reserve(keys.size());
        for (quint64 key : keys)
            out.append(make(key));
        return out;
    }
    int fetches = 0;
    int largest = 0;
};

QString resText(quint64 key)
{
    return QString::number(key) + QLatin1Char(' ') + kOhm;
}

} // namespace

// Each test fills a fresh model with keyed rows and then checks cell texts against the counts of
// held records, cached records and queries. NumberedSource makes any key readable at once and
// counts the queries. The fixture's own source is used where a row must wait to be written or lose
// its record. In both cases a source is set before the first row is added.
class TestKeyedRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void scrollThroughAMillionRows();
    void jumpsReadOnePageEach();
    void waitingRowsStayUntilSettled_data();
    void waitingRowsStayUntilSettled();
    void clearThenNewRows();
    void recordsReadOnceAndLeaveTheCache();
    void unreadableRowIsBlank();
    void keyedAndPlainRowsMix();
};

void TestKeyedRows::scrollThroughAMillionRows()
{
    ModeModel m(DMMData::dmRES);
    NumberedSource source;
    m.model->setRecordSource(&source);
    constexpr int Rows = 1000000;
    // Rows count from 0 and keys from 1, so row r carries key r + 1. The record is null, which is
    // why heldRecords must still be 0 after a million rows.
    for (int i = 1; i <= Rows; ++i)
        m.model->addData(QSharedPointer<DMMData>(), quint64(i));
    QCOMPARE(m.model->rowCount(), Rows);
    QCOMPARE(m.model->heldRecords(), qint64(0));
    const int main = m.model->modeColumns().mainColumn();

    // A view 30 rows high scrolled a screenful at a time, top to bottom.
    constexpr int Screen = 30;
    const int bound = DataModel::PageRows * DataModel::CachePages;
    for (int top = 0; top < Rows; top += Screen) {
        // A million is no multiple of 30: the last screen starts at row 999990 and has only 10
        // rows, so the end is clipped.
        for (int row = top; row < qMin(Rows, top + Screen); ++row) {
            if (m.cell(row, main) != resText(quint64(row + 1)))
                QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(row).arg(m.cell(row, main))));
        }
        QVERIFY(m.model->cachedRecords() <= bound);
    }
    // The last row's page has just been read, so this extra cell adds no query to the count
    // checked next.
    QCOMPARE(m.cell(Rows - 1, 0), QString::number(Rows));
    // Each page was read once, a page per query.
    QCOMPARE(source.fetches, (Rows + DataModel::PageRows - 1) / DataModel::PageRows);
    QCOMPARE(source.largest, DataModel::PageRows);
    // The cache ends exactly full, so scrolling has filled it to the limit and the bound checked
    // above was really put to the test.
    QCOMPARE(m.model->cachedRecords(), bound);
}

void TestKeyedRows::jumpsReadOnePageEach()
{
    ModeModel m(DMMData::dmRES);
    NumberedSource source;
    m.model->setRecordSource(&source);
    for (int i = 1; i <= 100000; ++i)
        m.model->addData(QSharedPointer<DMMData>(), quint64(i));
    const int main = m.model->modeColumns().mainColumn();
    // The fixed seed gives the same 200 jumps in every run.
    QRandomGenerator random(17);
    for (int jump = 0; jump < 200; ++jump) {
        const int row = int(random.bounded(100000));
        const int before = source.fetches;
        QCOMPARE(m.cell(row, main), resText(quint64(row + 1)));
        QCOMPARE(m.model->recordAtRow(row)->mode, DMMData::dmRES);
        // Both reads of the row count against one query: the cell may fetch its page, and
        // recordAtRow must then find it in the cache. No query at all is fine too, when the jump
        // lands in a page still cached.
        QVERIFY(source.fetches - before <= 1);
        QVERIFY(m.model->cachedRecords() <= DataModel::PageRows * DataModel::CachePages);
    }
}

void TestKeyedRows::waitingRowsStayUntilSettled_data()
{
    QTest::addColumn<int>("rows");
    // Row indexes counted from 0, not keys; the test turns them into keys before it settles them.
    QTest::addColumn<QList<int>>("lost");
    QTest::newRow("all written") << 5 << QList<int>{};
    QTest::newRow("one let go in the middle") << 5 << QList<int>{2};
    QTest::newRow("the oldest let go") << 5 << QList<int>{0, 1};
    QTest::newRow("every one let go") << 3 << QList<int>{0, 1, 2};
}

void TestKeyedRows::waitingRowsStayUntilSettled()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, lost);
    ModeModel m(DMMData::dmIR);
    m.model->setRecordSource(&m.source);
    // Set before the first record is kept, so that every row is still waiting when it enters the
    // model.
    m.source.holdBack = true;
    QVector<quint64> keys;
    QVector<QWeakPointer<DMMData>> records;
    for (int i = 0; i < rows; ++i) {
        auto record = makeRecord(DMMData::dmIR);
        // makeRecord gives equal records for a mode, so each row gets its own text. Otherwise a
        // row reading its neighbour's record would go unnoticed.
        static_cast<DMMDataIR &>(*record).res.text = QString::number(i);
        records.append(record.toWeakRef());
        keys.append(m.source.keep(record));
        m.model->addData(record, keys.last());
    }
    QCOMPARE(m.model->heldRecords(), qint64(rows));
    QCOMPARE(m.source.fetches, 0); // the unwritten rows read from memory
    for (int i = 0; i < rows; ++i)
        QCOMPARE(m.cell(i, 3), QString::number(i) + QLatin1Char(' ') + kOhmG);

    QSet<quint64> lostKeys;
    for (int i : lost)
        lostKeys.insert(keys.at(i));
    // From here on the source may hand records out. With 5 rows and rows 0 and 1 lost, settling
    // leaves 2 records held, and the other 3 rows must come back through the source with unchanged
    // texts.
    m.source.holdBack = false;
    m.source.settle(lostKeys);
    // Only the rows never written stay in memory; the table still reads every one.
    QCOMPARE(m.model->heldRecords(), qint64(lost.size()));
    for (int i = 0; i < rows; ++i)
        QCOMPARE(m.cell(i, 3), QString::number(i) + QLatin1Char(' ') + kOhmG);
    QCOMPARE(m.source.wrongAsks, 0);
}

void TestKeyedRows::clearThenNewRows()
{
    ModeModel m(DMMData::dmRES);
    NumberedSource source;
    m.model->setRecordSource(&source);
    for (int i = 1; i <= 300; ++i)
        m.model->addData(QSharedPointer<DMMData>(), quint64(i));
    const int main = m.model->modeColumns().mainColumn();
    // Brings the page with row 10 into the cache. Without this read, the empty cache after clear
    // would prove nothing.
    QCOMPARE(m.cell(10, main), resText(11));
    m.model->clear();
    QCOMPARE(m.model->cachedRecords(), 0);
    for (int i = 1; i <= 20; ++i)
        m.model->addData(QSharedPointer<DMMData>(), quint64(5000 + i));
    // The new rows, not the cached page of the old ones.
    QCOMPARE(m.model->rowCount(), 20);
    // Row 10 now has key 5011; a page left over from before clear would show 11. The row number in
    // column 0 starts again from 1 and does not follow the key.
    QCOMPARE(m.cell(10, main), resText(5011));
    QCOMPARE(m.cell(10, 0), QStringLiteral("11"));
}

void TestKeyedRows::recordsReadOnceAndLeaveTheCache()
{
    ModeModel m(DMMData::dmRES);
    NumberedSource source;
    m.model->setRecordSource(&source);
    for (int i = 1; i <= 5000; ++i)
        m.model->addData(QSharedPointer<DMMData>(), quint64(i));
    // The arguments are first row and count: rows 1000 to 3999, which carry keys 1001 to 4000. The
    // whole range takes one query and leaves nothing in the cache, so a bulk read cannot push out
    // the pages a view is using.
    const QVector<QSharedPointer<DMMData>> chunk = m.model->records(1000, 3000);
    QCOMPARE(chunk.size(), 3000);
    QCOMPARE(source.fetches, 1);
    QCOMPARE(static_cast<const DMMDataRES &>(*chunk.first()).res.text, QStringLiteral("1001"));
    QCOMPARE(static_cast<const DMMDataRES &>(*chunk.last()).res.text, QStringLiteral("4000"));
    QCOMPARE(m.model->cachedRecords(), 0);
    // getData reads every row, in order.
    const QList<QSharedPointer<DMMData>> all = m.model->getData();
    QCOMPARE(all.size(), 5000);
    QCOMPARE(static_cast<const DMMDataRES &>(*all.at(4321)).res.text, QStringLiteral("4322"));
}

void TestKeyedRows::unreadableRowIsBlank()
{
    // A session deleted under a table: its rows read as blanks, nothing else breaks.
    ModeModel m(DMMData::dmCAP);
    m.model->setRecordSource(&m.source);
    const quint64 key = m.source.keep(makeRecord(DMMData::dmCAP));
    m.model->addData(makeRecord(DMMData::dmCAP), key);
    m.model->addData(makeRecord(DMMData::dmCAP), m.source.keep(makeRecord(DMMData::dmCAP)));
    // Forgotten before any cell is read, so no cached copy can hide the loss.
    m.source.forget(key);
    QVERIFY(!m.model->data(m.model->index(0, 0)).isValid());
    QVERIFY(!m.model->recordAtRow(0));
    // The lost record keeps its place as a null entry, so list positions still match row numbers
    // and callers must check for null.
    QCOMPARE(m.model->records(0, 2).size(), 2);
    QVERIFY(!m.model->records(0, 2).at(0));
    QCOMPARE(m.cell(1, 0), QStringLiteral("2"));
}

void TestKeyedRows::keyedAndPlainRowsMix()
{
    ModeModel m(DMMData::dmRES);
    NumberedSource source;
    m.model->setRecordSource(&source);
    const int main = m.model->modeColumns().mainColumn();
    for (int i = 1; i <= 200; ++i) {
        // Rows with and without a key alternate within the same page. Row 2 (i = 3) must read
        // 100003 from memory, while row 3 (i = 4) reads 4 from the source.
        if (i % 3 == 0)
            m.model->addData(NumberedSource::make(quint64(100000 + i))); // no key: kept in memory
        else
            m.model->addData(QSharedPointer<DMMData>(), quint64(i));
    }
    // 200 / 3 rounded down: only the rows without a key are held.
    QCOMPARE(m.model->heldRecords(), qint64(66));
    for (int i = 1; i <= 200; ++i)
        QCOMPARE(m.cell(i - 1, main), resText(quint64(i % 3 == 0 ? 100000 + i : i)));
}

QTEST_GUILESS_MAIN(TestKeyedRows)
#include "tst_keyedrows.moc"
