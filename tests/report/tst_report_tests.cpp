/*
 * Feeds hand-made meter records through TestSegmenter::split and checks how they are cut into
 * insulation tests, what each test holds, and how ReportJson::document writes it out. Records
 * start as a short text script that records() turns into a list of live records; two tests then
 * overwrite fields in those records before splitting them. The JSON test parses the written bytes
 * back, so it checks the document as a reader gets it.
 */
#include "ReportFixture.h"
#include "ReportJson.h"
#include "TestSegmenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace ReportFixture;

class TestReportTests : public QObject
{
    Q_OBJECT
private slots:
    void segmentation_data();
    void segmentation();
    void lastRecordOfInstrumentTest();
    void jsonDocument();
};

namespace {

// "IR 0 1" is an IR record at 0 s with the testing flag set; "CAP" a record of another mode.
QVector<QSharedPointer<DMMData>> records(const QString &script)
{
    // A name that is not in this table gives the enum's zero value and no error, so a new mode
    // must be added here before a script uses it.
    static const QHash<QString, DMMData::DataMode> modes{
        {"IR", DMMData::dmIR}, {"Time", DMMData::dmTime}, {"PI", DMMData::dmPI},
        {"DAR", DMMData::dmDAR}, {"CAP", DMMData::dmCAP}};
    QVector<QSharedPointer<DMMData>> list;
    for (const QString &line : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // simplified() drops the blank left after each semicolon; without it " IR 1 1" would split
        // into an empty first field. A missing time reads as 0 and a missing flag as not testing.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        list.append(liveRecord(modes.value(f.at(0)), f.value(1).toInt(), f.value(2) == "1"));
    }
    return list;
}

} // namespace

void TestReportTests::segmentation_data()
{
    // The rows pin down what ends a test: the flag clearing, a change of mode, or time running
    // backwards. An equal time does not.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("tests"); // per test: mode and sample count

    QTest::newRow("one test") << "IR 0 1; IR 1 1; IR 2 1" << "IR3";
    QTest::newRow("idle records are not part of it") << "IR 0 0; IR 1 1; IR 2 1; IR 2 0"
                                                     << "IR2";
    QTest::newRow("same second twice continues") << "IR 1 1; IR 1 1; IR 2 1" << "IR3";
    QTest::newRow("flag clears between two tests") << "IR 0 1; IR 5 1; IR 5 0; IR 0 1"
                                                   << "IR2 IR1";
    QTest::newRow("time goes back without a pause") << "Time 0 1; Time 60 1; Time 0 1; Time 5 1"
                                                    << "Time2 Time2";
    QTest::newRow("mode change") << "IR 0 1; IR 10 1; Time 20 1; Time 30 1" << "IR2 Time2";
    // The CAP record ends the IR test although IR time runs on from 0 to 1, and it yields no test
    // of its own even with its flag set.
    QTest::newRow("another mode in between") << "IR 0 1; CAP 0 1; IR 1 1" << "IR1 IR1";
    QTest::newRow("PI and DAR are tests too") << "PI 0 1; PI 30 1; DAR 0 1" << "PI2 DAR1";
    QTest::newRow("nothing testing") << "IR 0 0; CAP 0 1; IR 3 0" << "";
}

void TestReportTests::segmentation()
{
    QFETCH(QString, script);
    QFETCH(QString, tests);
    QStringList got;
    int index = 0;
    for (const InsulationTest &t : TestSegmenter::split(records(script))) {
        // Indexes start at 1 and rise by one per test.
        QCOMPARE(t.index, ++index);
        // Three IR samples become "IR3". Comparing the joined text checks the number of tests and
        // their order as well.
        got << DMMData::modeText(t.mode) + QString::number(t.samples.size());
    }
    QCOMPARE(got.join(QLatin1Char(' ')), tests);
}

void TestReportTests::lastRecordOfInstrumentTest()
{
    auto list = records("PI 0 1; PI 60 1; PI 300 1; PI 600 1");
    for (const auto &record : list) {
        // The casts are unchecked and rely on the script holding nothing but PI records.
        static_cast<DMMDataPI *>(record.data())->timeSet = packed(60);
        static_cast<DMMDataPI *>(record.data())->timeSet2 = packed(600);
    }
    // Only the record at 600 s carries final results, so the test's results must be taken from the
    // last record and not from the first.
    auto *last = static_cast<DMMDataPI *>(list.last().data());
    last->res = {QStringLiteral("2.72"), 2.72, QStringLiteral("GΩ")};
    last->res2 = {QStringLiteral("9.20"), 9.2, QStringLiteral("GΩ")};
    last->res2Over = true;
    last->piValue = {QStringLiteral("3.38"), 3.38, QString()};

    const QVector<InsulationTest> tests = TestSegmenter::split(list);
    QCOMPARE(tests.size(), 1);
    const InsulationTest &t = tests.first();
    QCOMPARE(t.durationS, 600);
    QCOMPARE(t.timeSetS, 60);
    QCOMPARE(t.timeSet2S, 600);
    // Values arrive in GΩ and are expected in ohms, so 2.72 becomes 2.72e9.
    QCOMPARE(t.res1Ohm, 2.72e9);
    QCOMPARE(t.res2Ohm, 9.2e9);
    QVERIFY(!t.res1AboveRange);
    QVERIFY(t.res2AboveRange);
    QCOMPARE(t.instrumentPi.value(), 3.38);
    QVERIFY(!t.instrumentDar);
    QCOMPARE(t.vsetV, 1000);

    // The curve follows RES1 up to Time-Set1, then RES2; a RES2 still at 0 is no reading.
    QCOMPARE(t.samples.size(), 4);
    // 60 s is still within Time-Set1, so this sample is RES1 as the fixture left it. The one at
    // 300 s is past it and takes RES2, which was never filled in there.
    QCOMPARE(t.samples[1].ohm, 1e9);
    QVERIFY(std::isnan(t.samples[2].ohm));
    QCOMPARE(t.samples[3].ohm, 9.2e9);
    QVERIFY(t.samples[3].aboveRange);
}

void TestReportTests::jsonDocument()
{
    // Five minutes of a 1000 V IR test: no 10-minute point, the instrument's DAR shown.
    auto list = records("IR 0 1; IR 15 1; IR 30 1; IR 60 1; IR 300 1");
    const double gohm[] = {0.1, 1.0, 1.5, 2.0, 3.0};
    for (int i = 0; i < list.size(); ++i) {
        auto *ir = static_cast<DMMDataIR *>(list[i].data());
        ir->res.value = gohm[i];
        // The ratio stays 0 until the fourth record, the one at 60 s, and is 1.33 from then on.
        ir->dar = {QStringLiteral("1.33"), i >= 3 ? 1.33 : 0.0, QString()};
    }
    ReportOptions options;
    options.temperatureC = 20.0;
    const QJsonDocument doc = QJsonDocument::fromJson(
        ReportJson::document(TestSegmenter::split(list), options));
    const QJsonArray tests = doc.object().value("tests").toArray();
    QCOMPARE(tests.size(), 1);
    const QJsonObject t = tests.first().toObject();
    QCOMPARE(t.value("index").toInt(), 1);
    QCOMPARE(t.value("mode").toString(), QStringLiteral("IR"));
    QCOMPARE(t.value("vset_v").toInt(), 1000);
    QCOMPARE(t.value("duration_s").toInt(), 300);
    const QJsonObject r = t.value("r_ohm").toObject();
    QCOMPARE(r.value("15").toDouble(), 1e9);
    QCOMPARE(r.value("30").toDouble(), 1.5e9);
    QCOMPARE(r.value("60").toDouble(), 2e9);
    // A key that is absent reads as undefined, for which isNull() is false, so this also demands
    // that the key is written.
    QVERIFY(r.value("600").isNull());
    // The report works out its own ratio from R(60) and R(30), 2.0 / 1.5 = 1.333..., and keeps it
    // apart from the 1.33 the instrument displayed.
    QCOMPARE(t.value("dar").toDouble(), 2.0 / 1.5);
    QVERIFY(t.value("pi").isNull());
    QCOMPARE(t.value("instrument_dar").toDouble(), 1.33);
    QVERIFY(t.value("instrument_pi").isNull());
    QCOMPARE(t.value("temperature_c").toDouble(), 20.0);
    // At 20 °C the factor is 0.25, which brings the 2e9 ohm read at 60 s to 0.5e9 at 40 °C.
    QCOMPARE(t.value("k_t").toDouble(), 0.25);
    QCOMPARE(t.value("r60_40c_ohm").toDouble(), 0.5e9);
    const QJsonObject verdict = t.value("verdict").toObject();
    // The reading at 60 s is enough to judge the resistance, but PI needs the one at 600 s, and
    // one unassessed part leaves the overall verdict incomplete.
    QCOMPARE(verdict.value("ir").toString(), QStringLiteral("pass"));
    QCOMPARE(verdict.value("pi").toString(), QStringLiteral("not assessed"));
    QCOMPARE(verdict.value("overall").toString(), QStringLiteral("incomplete"));

    // Without a temperature nothing is corrected: null, not 1.
    const QJsonObject bare = QJsonDocument::fromJson(
        ReportJson::document(TestSegmenter::split(list), ReportOptions()))
        .object().value("tests").toArray().first().toObject();
    QVERIFY(bare.value("temperature_c").isNull());
    QVERIFY(bare.value("k_t").isNull());
    QVERIFY(bare.value("r60_40c_ohm").isNull());
}

// No application object is created, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestReportTests)
#include "tst_report_tests.moc"
