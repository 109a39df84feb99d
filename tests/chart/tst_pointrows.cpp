// Which table row each chart point came from (the tracer's read-out shows that row), for
// the ways rows and points fall out of step.

#include "PointRows.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

namespace {

// The rows of points as a series gets them: a row's point, and before it now and then a
// break (a point under the same row); some rows give no point at all.
std::vector<qint64> rowsOf(qint64 rows, int breakEvery, int skipEvery, bool random, qint64 firstRow = 0)
{
    std::vector<qint64> points;
    QRandomGenerator generator(11);
    auto every = [&](int n) { return n > 0 && (random ? generator.bounded(n) == 0 : true); };
    for (qint64 row = firstRow; row < firstRow + rows; ++row) {
        if (every(skipEvery) && (random || row % skipEvery == skipEvery - 1))
            continue;
        if (!points.empty() && every(breakEvery) && (random || row % breakEvery == 0))
            points.push_back(row);
        points.push_back(row);
    }
    return points;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<qint64>)

class TestPointRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowOfEveryPoint_data();
    void rowOfEveryPoint();
    void clearStartsAgain();
};

void TestPointRows::rowOfEveryPoint_data()
{
    QTest::addColumn<std::vector<qint64>>("rows");
    // Whether the pattern repeats, so that the whole map is a few runs.
    QTest::addColumn<bool>("regular");

    QTest::newRow("none") << std::vector<qint64>{} << true;
    QTest::newRow("in step") << rowsOf(100000, 0, 0, false) << true;
    QTest::newRow("a test every three rows") << rowsOf(1000000, 3, 0, false) << true;
    QTest::newRow("a row without a point every seven") << rowsOf(100000, 0, 7, false) << true;
    QTest::newRow("both, each regular") << rowsOf(100000, 5, 7, false) << false;
    QTest::newRow("tests at random") << rowsOf(100000, 40, 0, true) << false;
    QTest::newRow("both at random") << rowsOf(100000, 40, 30, true) << false;
    QTest::newRow("first rows without points") << rowsOf(1000, 3, 0, false, 500) << true;
    QTest::newRow("breaks on two points running")
        << std::vector<qint64>{0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 9, 9, 10} << false;
    QTest::newRow("one change far on") << std::vector<qint64>{0, 1, 2, 3, 3000000000LL, 3000000001LL} << true;
}

void TestPointRows::rowOfEveryPoint()
{
    QFETCH(std::vector<qint64>, rows);
    QFETCH(bool, regular);
    PointRows map;
    for (qint64 row : rows)
        map.append(row);
    QCOMPARE(map.size(), qint64(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        if (map.rowAt(qint64(i)) != rows[i])
            QFAIL(qPrintable(QStringLiteral("point %1: row %2, expected %3").arg(i).arg(map.rowAt(qint64(i))).arg(rows[i])));
    }
    QCOMPARE(map.rowAt(-1), qint64(-1));
    QCOMPARE(map.rowAt(qint64(rows.size())), qint64(-1));
    if (regular)
        QVERIFY2(map.memoryBytes() <= 256, qPrintable(QString::number(map.memoryBytes())));
}

void TestPointRows::clearStartsAgain()
{
    PointRows map;
    for (qint64 row : rowsOf(1000, 3, 5, false))
        map.append(row);
    map.clear();
    QCOMPARE(map.size(), qint64(0));
    QCOMPARE(map.rowAt(0), qint64(-1));
    map.append(0);
    map.append(0);
    map.append(1);
    QCOMPARE(map.rowAt(0), qint64(0));
    QCOMPARE(map.rowAt(1), qint64(0));
    QCOMPARE(map.rowAt(2), qint64(1));
}

QTEST_APPLESS_MAIN(TestPointRows)
#include "tst_pointrows.moc"
