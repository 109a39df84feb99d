#include "../report/ReportFixture.h"
#include "DataModel.h"
#include "ModelSet.h"
#include "TestSegmenter.h"

#include <QtTest>

#include <algorithm>

using namespace ReportFixture;

namespace {

struct Arrival
{
    DMMData::DataMode mode;
    int elapsedS;
    bool testing;
    qint64 ms; // wall clock of the reading
};

// The order a report has always been cut in: the four tables one after the other, then
// sorted by time, readings of the same moment left in that order.
QVector<InsulationTest> cutTheOldWay(const ModelSet &set)
{
    QVector<QSharedPointer<DMMData>> records;
    for (DMMData::DataMode mode : {DMMData::dmIR, DMMData::dmTime, DMMData::dmPI, DMMData::dmDAR}) {
        DataModel *model = set.live(mode);
        for (int row = 0; row < model->rowCount(); ++row)
            records.append(model->recordAtRow(row));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const QSharedPointer<DMMData> &a, const QSharedPointer<DMMData> &b) {
                         return a->dateTime < b->dateTime;
                     });
    return TestSegmenter::split(records);
}

} // namespace

Q_DECLARE_METATYPE(QVector<Arrival>)

// The tests of the window's live tables, cut without holding their records.
class TestModelSet : public QObject
{
    Q_OBJECT
private slots:
    void testsAsCutFromAllRecords_data()
    {
        QTest::addColumn<QVector<Arrival>>("arrivals");
        const qint64 t0 = 1'700'000'000'000;
        QVector<Arrival> modes;
        // An IR test, a Time test, then IR again: each change of mode ends a test.
        for (int s = 1; s <= 5; ++s)
            modes.append({DMMData::dmIR, s, true, t0 + s * 1000});
        for (int s = 1; s <= 5; ++s)
            modes.append({DMMData::dmTime, s, true, t0 + 10'000 + s * 1000});
        for (int s = 1; s <= 3; ++s)
            modes.append({DMMData::dmIR, s, true, t0 + 20'000 + s * 1000});
        QTest::newRow("modes in turn") << modes;

        // Readings of the same moment in two tables, and idle readings between tests.
        QVector<Arrival> same;
        for (int s = 1; s <= 4; ++s) {
            same.append({DMMData::dmPI, s, true, t0 + s * 1000});
            same.append({DMMData::dmDAR, s, true, t0 + s * 1000});
            same.append({DMMData::dmIR, 0, false, t0 + s * 1000 + 500});
        }
        QTest::newRow("same moments") << same;

        // The wall clock stepped back in the middle of a test.
        QVector<Arrival> back;
        for (int s = 1; s <= 6; ++s)
            back.append({DMMData::dmIR, s, true, t0 + (s < 4 ? s : s - 10) * 1000});
        QTest::newRow("clock stepped back") << back;

        // Tables longer than the chunks they are read in, their rows interleaved.
        QVector<Arrival> longRun;
        for (int i = 0; i < 10'000; ++i) {
            const DMMData::DataMode mode = (i / 3000) % 2 == 0 ? DMMData::dmIR : DMMData::dmTime;
            longRun.append({mode, i % 3000 + 1, i % 700 != 699, t0 + i * 10});
        }
        QTest::newRow("ten thousand rows") << longRun;
    }

    void testsAsCutFromAllRecords()
    {
        QFETCH(QVector<Arrival>, arrivals);
        ModelSet set;
        for (const Arrival &a : arrivals) {
            QSharedPointer<DMMData> record = liveRecord(a.mode, a.elapsedS, a.testing, 1.0 + a.elapsedS / 100.0);
            record->dateTime = QDateTime::fromMSecsSinceEpoch(a.ms, Qt::UTC);
            set.live(a.mode)->addData(record);
        }
        const QVector<InsulationTest> expected = cutTheOldWay(set);
        const QVector<InsulationTest> tests = set.tests();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(tests.size(), expected.size());
        for (int i = 0; i < tests.size(); ++i) {
            QCOMPARE(tests[i].index, expected[i].index);
            QCOMPARE(tests[i].mode, expected[i].mode);
            QCOMPARE(tests[i].start, expected[i].start);
            QCOMPARE(tests[i].end, expected[i].end);
            QCOMPARE(tests[i].durationS, expected[i].durationS);
            QCOMPARE(tests[i].samples.size(), expected[i].samples.size());
            for (int k = 0; k < tests[i].samples.size(); ++k) {
                QCOMPARE(tests[i].samples[k].t_s, expected[i].samples[k].t_s);
                QCOMPARE(tests[i].samples[k].ohm, expected[i].samples[k].ohm);
            }
        }
    }
};

QTEST_MAIN(TestModelSet)
#include "tst_model_set.moc"
