/*
 * Plays the built-in scenarios through a virtual instrument and MyDMM, then compares the JSON
 * report made from the received records with known figures. play() gathers the records while the
 * event loop runs, and scenarioReport() splits them, writes the document and checks it field by
 * field. The virtual instrument is set up through static calls, so its scenario and instrument
 * count must be in place before the device is opened. On request the same records also go into a
 * PDF.
 */
#include "MyDMM.h"
#include "ReportFigures.h"
#include "ReportJson.h"
#include "ReportPdf.h"
#include "TestSegmenter.h"
#include "VirtualInstrument.h"

#include <HIDDevice.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The built-in test scenarios played through the real link, as a session would record
// them, and the report made from what arrived.
class TestReportVirtual : public QObject
{
    Q_OBJECT
private slots:
    void scenarioReport_data();
    void scenarioReport();
};

namespace {

// One reading per second of test time is how the scenarios ship; 2 ms keeps the test short.
QVector<QSharedPointer<DMMData>> play(const QString &name)
{
    // Each failure in this function returns an empty list, which the caller's check of the record
    // count then reports.
    QFile file(QStringLiteral(":/virtual-instrument/scenarios/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Only the pace changes: 602 records take about 1.2 s instead of ten minutes, while the report
    // must still show a duration of 600 s. A scenario without this exact text plays at its own
    // speed.
    text.replace(QStringLiteral("interval 1000"), QStringLiteral("interval 2"));
    QString error;
    if (!VirtualInstrument::useScenarioText(text, &error)) {
        qWarning() << error;
        return {};
    }
    VirtualInstrument::setInstrumentCount(1);

    QVector<QSharedPointer<DMMData>> records;
    MyDMM dmm;
    // Connected before open() so that no early record is missed. The list is declared before the
    // meter and so outlives it.
    QObject::connect(&dmm, &MyDMM::updateLiveData,
                     [&](QSharedPointer<DMMData> d) { records.append(d); });
    if (!dmm.open(VirtualInstrument::instrumentPath(0)))
        return {};
    QElapsedTimer quiet;
    // No list has size -1, so the first pass always enters the body and starts the timer before
    // elapsed() is ever read.
    int seen = -1;
    // Played to its end, and nothing more arriving.
    while (!(VirtualInstrument::stats(0).finished && records.size() == seen && quiet.elapsed() > 300)) {
        // Each new record restarts the quiet period, so the loop ends only after 300 ms without
        // one, even when the instrument has already finished.
        if (records.size() != seen) {
            seen = records.size();
            quiet.start();
        }
        // Waiting this way keeps events running, which a plain sleep would not.
        QTest::qWait(50);
    }
    dmm.close();
    return records;
}

QJsonValue json(double v)
{
    // JSON has no NaN, so a missing reading is compared as null.
    return std::isnan(v) ? QJsonValue(QJsonValue::Null) : QJsonValue(v);
}

bool same(const QJsonValue &got, const QJsonValue &want)
{
    // Null matches only null. An absent key is undefined rather than null, so it does not pass for
    // a missing reading.
    if (want.isNull() || got.isNull())
        return got.isNull() && want.isNull();
    // The tolerance is relative, about 2 ohm for 2e9, and leaves room for rounding only. An
    // expected 0 would need an exact match.
    return qAbs(got.toDouble() - want.toDouble()) <= 1e-9 * qAbs(want.toDouble());
}

} // namespace

void TestReportVirtual::scenarioReport_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QVector<double>>("r"); // R(15), R(30), R(60), R(600); NaN when absent
    QTest::addColumn<double>("instrumentRatio");
    QTest::addColumn<QString>("overall");

    const double none = std::nan("");
    // The decoder cuts 1.41 GΩ, sent as 1.40999..., to 1.40 GΩ, as the instrument's display would.
    QTest::newRow("ten-minute IR test") << "ir-10min.scn" << 602 << "IR" << 600
                                        << QVector<double>{980e6, 1.40e9, 2e9, 5e9} << 2.5
                                        << "pass";
    QTest::newRow("PI test") << "pi-test.scn" << 602 << "PI" << 600
                             << QVector<double>{none, none, 2e9, 5e9} << 2.5 << "pass";
    // The DAR test stops at 60 s, so it has no R(600), and its verdict stays incomplete.
    QTest::newRow("DAR test") << "dar-test.scn" << 62 << "DAR" << 60
                              << QVector<double>{none, 1.40e9, 2e9, none} << 1.40
                              << "incomplete";
}

void TestReportVirtual::scenarioReport()
{
    QFETCH(QString, scenario);
    QFETCH(int, records);
    QFETCH(QString, mode);
    QFETCH(int, duration);
    QFETCH(QVector<double>, r);
    QFETCH(double, instrumentRatio);
    QFETCH(QString, overall);

    const QVector<QSharedPointer<DMMData>> received = play(scenario);
    QCOMPARE(received.size(), records); // the test and an idle record either side

    ReportOptions options;
    options.temperatureC = 40.0;
    const QJsonArray tests = QJsonDocument::fromJson(
        ReportJson::document(TestSegmenter::split(received), options)).object()
        .value(QStringLiteral("tests")).toArray();
    QCOMPARE(tests.size(), 1);
    const QJsonObject t = tests.first().toObject();
    QCOMPARE(t.value("mode").toString(), mode);
    QCOMPARE(t.value("vset_v").toInt(), 1000);
    QCOMPARE(t.value("duration_s").toInt(), duration);
    const QJsonObject rOhm = t.value("r_ohm").toObject();
    // Same order as the values in the r column; the key doubles as the failure message.
    const char *keys[] = {"15", "30", "60", "600"};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(same(rOhm.value(keys[i]), json(r[i])), keys[i]);
    const QJsonValue instrument = t.value(mode == "DAR" ? "instrument_dar" : "instrument_pi");
    QVERIFY(same(instrument, instrumentRatio));
    // PI is worked out again from the readings, 5e9 / 2e9 = 2.5. A DAR run has no R(600) to
    // divide.
    if (mode != "DAR")
        QVERIFY(same(t.value("pi"), r[3] / r[2]));
    QCOMPARE(t.value("verdict").toObject().value("overall").toString(), overall);

    // Set ORVANTA_REPORT_PDF_DIR to keep the report of each scenario for a look.
    const QString keep = qEnvironmentVariable("ORVANTA_REPORT_PDF_DIR");
    if (!keep.isEmpty()) {
        ReportDocument doc;
        // first() needs a non-empty list, which the check for exactly one test above has
        // established.
        doc.test = TestSegmenter::split(received).first();
        doc.options = options;
        doc.options.asset = QStringLiteral("Pump motor M3");
        doc.options.operatorName = QStringLiteral("J. Doe");
        doc.figures = ReportFigures::compute(doc.test, options);
        doc.instrument = QStringLiteral("virtual-instrument-1 (VI-0001)");
        doc.programVersion = QStringLiteral("1.00");
        doc.created = QDateTime::currentDateTime();
        // The scenario name keeps its ending, so the file is called, for example, pi-test.scn.pdf.
        QVERIFY(ReportPdf::write(doc, keep + QLatin1Char('/') + scenario + QStringLiteral(".pdf")));
    }
}

// This main creates an application object, which the event handling in play() depends on.
QTEST_MAIN(TestReportVirtual)
#include "tst_report_virtual.moc"
