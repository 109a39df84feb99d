/*
 * Puts two yes/no rules through tables of cases: each _data() function lists inputs with the
 * expected answer, and the slot of the same name runs once per row, fetches the values and makes a
 * single call. The fetched names and types must match the added columns, because Qt Test looks
 * them up at run time. Everything a rule needs goes in as an argument, so the rows do not depend
 * on each other or on their order.
 */
#include "DMMData.h"
#include "RecordingRules.h"

#include <QTest>

// The rules that decide which live readings are recorded, without a window.
class TestRecordingRules : public QObject
{
    Q_OBJECT
private slots:
    void sampled_data();
    void sampled();
    void kept_data();
    void kept();
};

void TestRecordingRules::sampled_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("samplePoints");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("sampleInterval");
    QTest::addColumn<bool>("sampleDue");
    QTest::addColumn<bool>("expected");

    // A limit of -1 switches the row limit off: even 1000000 rows do not stop recording.
    QTest::newRow("no limits") << false << -1 << 1000000 << 0 << false << true;
    // Pausing outweighs the rest: no limit is set and the sample is due, yet nothing is recorded.
    QTest::newRow("paused") << true << -1 << 0 << 0 << true << false;
    QTest::newRow("below the row limit") << false << 3 << 2 << 0 << false << true;
    // The limit is the number of rows allowed, so with 3 the reading after 2 rows is recorded and
    // the one after 3 rows is not.
    QTest::newRow("at the row limit") << false << 3 << 3 << 0 << false << false;
    QTest::newRow("past the row limit") << false << 3 << 7 << 0 << false << false;
    QTest::newRow("timer not yet fired") << false << -1 << 0 << 500 << false << false;
    QTest::newRow("timer fired") << false << -1 << 0 << 500 << true << true;
    // No timer runs for a negative interval, so no tick would ever come.
    QTest::newRow("negative interval") << false << -1 << 0 << -5 << false << true;
    QTest::newRow("timer fired, row limit reached") << false << 1 << 1 << 500 << true << false;
}

void TestRecordingRules::sampled()
{
    QFETCH(bool, paused);
    QFETCH(int, samplePoints);
    QFETCH(int, rows);
    QFETCH(int, sampleInterval);
    QFETCH(bool, sampleDue);
    QFETCH(bool, expected);
    QCOMPARE(RecordingRules::sampled(paused, samplePoints, rows, sampleInterval, sampleDue), expected);
}

void TestRecordingRules::kept_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("testing");
    QTest::addColumn<bool>("recordAtTesttime");
    QTest::addColumn<bool>("expected");

    QTest::newRow("IR, always") << int(DMMData::dmIR) << false << false << true;
    QTest::newRow("IR, test time only, idle") << int(DMMData::dmIR) << false << true << false;
    QTest::newRow("IR, test time only, testing") << int(DMMData::dmIR) << true << true << true;
    QTest::newRow("RES, test time only, idle") << int(DMMData::dmRES) << false << true << false;
    // The same flags that drop an idle IR or RES reading keep a VOLT one, so the rule depends on
    // the mode too.
    QTest::newRow("VOLT, test time only, idle") << int(DMMData::dmVOLT) << false << true << true;
}

void TestRecordingRules::kept()
{
    QFETCH(int, mode);
    QFETCH(bool, testing);
    QFETCH(bool, recordAtTesttime);
    QFETCH(bool, expected);
    QCOMPARE(RecordingRules::kept(mode, testing, recordAtTesttime), expected);
}

QTEST_GUILESS_MAIN(TestRecordingRules)
#include "tst_recording_rules.moc"
