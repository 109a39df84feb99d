// The rows' keys packed as runs: every row reads back the key it was given, wherever runs
// and chunks begin and end, and whatever the keys do.

#include "RowKeys.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

namespace {

// count keys from first, step apart; random: count keys from a seeded generator.
struct Stretch
{
    quint64 first;
    // May be zero or negative, for repeated or falling keys.
    qint64 step;
    qint64 count;
    // When set, first and step are ignored and only count matters.
    bool random = false;
};

// Taken from RowKeys, so the boundary cases below move with the real chunk size.
constexpr qint64 Chunk = RowKeys::ChunkRows;
// The top bit sets these keys apart from those of keyOf, whose small session numbers never reach
// it.
constexpr quint64 Held = quint64(1) << 63;

// The session sits above bit 40 and the sequence number below it, so keyOf(1, 1) is 2^40 + 1. A
// sequence number of 2^40 or more would spill into the session.
quint64 keyOf(qint64 session, qint64 seq)
{
    return quint64(session) << 40 | quint64(seq);
}

std::vector<quint64> keysOf(const QVector<Stretch> &stretches)
{
    std::vector<quint64> keys;
    // One seeded generator serves all stretches, so the random keys are the same in every run.
    QRandomGenerator random(17);
    for (const Stretch &s : stretches) {
        // The offset is worked out signed and added unsigned, so keys wrap at 2^64: first 3 with
        // step -7 gives 3 and then 2^64 - 4.
        for (qint64 i = 0; i < s.count; ++i)
            keys.push_back(s.random ? random.generate64() : s.first + quint64(s.step * i));
    }
    return keys;
}

// Appends to whatever the table already holds; it does not clear it first.
void fill(RowKeys &rows, const std::vector<quint64> &keys)
{
    for (quint64 key : keys)
        rows.append(key);
}

// Every row in order, then a few thousand at random.
void compareAll(const RowKeys &rows, const std::vector<quint64> &keys)
{
    QCOMPARE(rows.size(), qint64(keys.size()));
    for (size_t row = 0; row < keys.size(); ++row) {
        if (rows.at(qint64(row)) != keys[row])
            QFAIL(qPrintable(QStringLiteral("row %1: %2, expected %3").arg(row).arg(rows.at(qint64(row))).arg(keys[row])));
    }
    // The pass in order would not notice a lookup that depends on the row read before it; jumping
    // about does. An empty table skips this loop, since there is no row to draw.
    QRandomGenerator random(5);
    for (int i = 0; i < 4000 && !keys.empty(); ++i) {
        const qint64 row = qint64(random.bounded(int(keys.size())));
        QCOMPARE(rows.at(row), keys[size_t(row)]);
    }
}

} // namespace

// Lets QVector<Stretch> be a test data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<Stretch>)

class TestRowKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsBack_data();
    void readsBack();
    void setSplitsARunAndSqueezePacksAgain_data();
    void setSplitsARunAndSqueezePacksAgain();
    void clearStartsAgain();
};

void TestRowKeys::readsBack_data()
{
    QTest::addColumn<QVector<Stretch>>("stretches");
    // Whether the keys follow so few patterns that the rows must cost far less than a key.
    QTest::addColumn<bool>("packs");

    QTest::newRow("none") << QVector<Stretch>{} << false;
    QTest::newRow("one row") << QVector<Stretch>{{keyOf(1, 1), 1, 1}} << false;
    QTest::newRow("a million of one session")
        << QVector<Stretch>{{keyOf(3, 1), 1, 1000000}} << true;
    for (qint64 rows : {Chunk - 1, Chunk, Chunk + 1, 2 * Chunk + 1})
        QTest::addRow("%lld rows: chunk boundary", rows) << QVector<Stretch>{{keyOf(1, 1), 1, rows}} << false;
    QTest::newRow("run ends on a chunk boundary")
        << QVector<Stretch>{{keyOf(1, 1), 1, Chunk}, {keyOf(1, 900000), 1, Chunk}} << false;
    // The second run starts on the last row of the first chunk, leaving one row of it there before
    // it goes on into the next chunk.
    QTest::newRow("run ends one before a chunk boundary")
        << QVector<Stretch>{{keyOf(1, 1), 1, Chunk - 1}, {keyOf(1, 900000), 1, Chunk + 2}} << false;
    // After the stray key the sequence goes on at 300001, just where it stopped, and the table
    // must still pack well.
    QTest::newRow("one stray key in the middle")
        << QVector<Stretch>{{keyOf(2, 1), 1, 300000}, {keyOf(2, 777777), 1, 1}, {keyOf(2, 300001), 1, 300000}}
        << true;
    QTest::newRow("two stray keys in a row")
        << QVector<Stretch>{{keyOf(2, 1), 1, 100}, {keyOf(9, 5), 1, 1}, {keyOf(1, 5), 1, 1}, {keyOf(2, 101), 1, 100}}
        << false;
    QTest::newRow("next session") << QVector<Stretch>{{keyOf(4, 1), 1, 200000}, {keyOf(5, 1), 1, 200000}} << true;
    QTest::newRow("every fifth frame (modes taking turns)")
        << QVector<Stretch>{{keyOf(6, 3), 5, 500000}} << true;
    QTest::newRow("keys stepping down") << QVector<Stretch>{{keyOf(6, 600000), -1, 500000}} << true;
    QTest::newRow("the same key again") << QVector<Stretch>{{keyOf(6, 9), 0, 100000}} << true;
    // Each key is one session above the last with the same sequence number, so the step of 2^40
    // does not fit in 32 bits.
    QTest::newRow("step beyond 32 bits")
        << QVector<Stretch>{{keyOf(1, 1), qint64(1) << 40, 3000}, {keyOf(1, 2), 1, 3000}} << false;
    QTest::newRow("rows held in memory, then keyed")
        << QVector<Stretch>{{Held, 1, 300000}, {keyOf(7, 1), 1, 300000}, {Held | 300000, 1, 10}} << true;
    // The first key is 2^64 - 6: six keys reach the top, and the seventh is 0.
    QTest::newRow("wrapping past the top")
        << QVector<Stretch>{{~quint64(0) - 5, 1, 20}, {3, -7, 20}} << false;
    QTest::newRow("no pattern") << QVector<Stretch>{{0, 0, 3 * Chunk + 17, true}} << false;
    // The random stretch begins 100 rows into the second chunk and ends 100 rows into the third,
    // so both chunks mix a run with keys that follow no pattern.
    QTest::newRow("no pattern between runs")
        << QVector<Stretch>{{keyOf(1, 1), 1, Chunk + 100}, {0, 0, Chunk, true}, {keyOf(1, 9000), 1, 2 * Chunk}}
        << false;
}

void TestRowKeys::readsBack()
{
    QFETCH(QVector<Stretch>, stretches);
    QFETCH(bool, packs);
    const std::vector<quint64> keys = keysOf(stretches);
    RowKeys rows;
    fill(rows, keys);
    compareAll(rows, keys);
    QCOMPARE(rows.isEmpty(), keys.empty());
    // Less than one byte a row, where a plain key takes eight: a million rows must stay under
    // 1000000 bytes.
    if (packs)
        QVERIFY2(rows.memoryBytes() < keys.size(), qPrintable(QString::number(rows.memoryBytes())));
}

void TestRowKeys::setSplitsARunAndSqueezePacksAgain_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QVector<qint64>>("changed");

    QTest::newRow("first row") << qint64(3 * Chunk) << QVector<qint64>{0};
    QTest::newRow("last row") << qint64(3 * Chunk) << QVector<qint64>{3 * Chunk - 1};
    QTest::newRow("middle of a run") << qint64(3 * Chunk) << QVector<qint64>{Chunk + 1000};
    // The last row of one chunk and the first of the next, so two chunks are changed by
    // neighbouring rows.
    QTest::newRow("on a chunk boundary") << qint64(3 * Chunk) << QVector<qint64>{Chunk - 1, Chunk};
    // The third chunk has only 10 rows here, so the change hits the part that is still being
    // filled.
    QTest::newRow("in the unfinished chunk") << qint64(2 * Chunk + 10) << QVector<qint64>{2 * Chunk + 3};
    QTest::newRow("a whole chunk") << qint64(3 * Chunk) << [] {
        QVector<qint64> rows;
        for (qint64 row = Chunk; row < 2 * Chunk; ++row)
            rows << row;
        return rows;
    }();
}

// The model moves rows it must keep itself to held table; the rest of the table is untouched.
void TestRowKeys::setSplitsARunAndSqueezePacksAgain()
{
    QFETCH(qint64, rows);
    QFETCH(QVector<qint64>, changed);
    std::vector<quint64> keys = keysOf({{keyOf(2, 1), 1, rows}});
    RowKeys table;
    fill(table, keys);
    quint64 held = 0;
    for (qint64 row : changed) {
        // Held keys number on from 0 in the order of the changes. The plain list gets the same key
        // as the table and stays the reference for each comparison.
        keys[size_t(row)] = Held | held++;
        table.set(row, keys[size_t(row)]);
    }
    compareAll(table, keys);

    // Appending goes on after a changed chunk.
    for (qint64 i = 0; i < 5; ++i) {
        // A new session, so the appended keys cannot simply extend the run before them.
        keys.push_back(keyOf(3, i));
        table.append(keys.back());
    }
    compareAll(table, keys);

    // Taken after the changes and appends. Squeezing must then make the table strictly smaller in
    // each case, even when only one row was changed, and leave the keys as they were.
    const std::size_t spread = table.memoryBytes();
    table.squeeze();
    compareAll(table, keys);
    QVERIFY2(table.memoryBytes() < spread, qPrintable(QStringLiteral("%1 >= %2").arg(table.memoryBytes()).arg(spread)));
}

void TestRowKeys::clearStartsAgain()
{
    RowKeys rows;
    // A run over a chunk boundary and a patternless tail, so clear has both kinds of storage to
    // drop.
    fill(rows, keysOf({{keyOf(1, 1), 1, Chunk + 5}, {0, 0, 100, true}}));
    rows.clear();
    QVERIFY(rows.isEmpty());
    QCOMPARE(rows.memoryBytes(), std::size_t(0));
    // These keys carry on from the cleared run, which ended at Chunk + 5. Row 0 must nevertheless
    // read Chunk + 6, with nothing left of the old run.
    const std::vector<quint64> keys = keysOf({{keyOf(1, Chunk + 6), 1, 10}});
    fill(rows, keys);
    compareAll(rows, keys);
}

QTEST_APPLESS_MAIN(TestRowKeys)
#include "tst_rowkeys.moc"
