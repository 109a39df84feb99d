/*
 * Renders reports to real PDF files and reads their text back with the external pdftotext tool. A
 * synthetic test with a known curve is run through the figure code and packed into a document; the
 * text found in the PDF is then compared with fixed words and with the numbers of the JSON output
 * for the same figures. Further tests cover the table of earlier tests and a path that cannot be
 * written.
 */
#include "ReportFigures.h"
#include "ReportFormat.h"
#include "ReportJson.h"
#include "ReportPdf.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <cmath>

// Set ORVANTA_REPORT_PDF_DIR to keep the rendered reports for a look.
class TestReportPdf : public QObject
{
    Q_OBJECT
private slots:
    void textMatchesFigures_data();
    void textMatchesFigures();
    void trendTable();
    void unwritablePath();

private:
    // Returns the text of the PDF, or a message starting with "write failed" or "pdftotext
    // failed", which the caller has to look for.
    QString render(const ReportDocument &doc, const QString &name);
    // Shared by all tests and rows, so each report needs its own name. The folder is deleted with
    // the test object.
    QTemporaryDir dir;
};

namespace {

// Ten minutes at 1000 V on a winding that polarizes: R(t) = 1 GΩ · (t / 60 s)^0.4, PI 2.51.
InsulationTest polarizingWinding(bool aboveRangeAtEnd)
{
    // Steps of 1 s up to 30 s, then of 5 s, land exactly on 30, 60 and 600 s, so these readings
    // need no interpolation. R(60 s) is 1 GΩ and R(600 s) is 10^0.4 = 2.51 GΩ.
    InsulationTest test;
    test.index = 2;
    test.mode = DMMData::dmIR;
    test.start = QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0));
    test.vsetV = 1000;
    for (int t = 1; t <= 600; t += (t < 30 ? 1 : 5)) {
        TestSample s;
        s.t_s = t;
        s.ohm = 1e9 * std::pow(t / 60.0, 0.4);
        // Flags the samples at 590, 595 and 600 s, which turns the 10-minute reading into a bound
        // and leaves no PI.
        s.aboveRange = aboveRangeAtEnd && t >= 590;
        s.leakageA = 1000.0 / s.ohm;
        s.voutV = 1000;
        test.samples.append(s);
        test.durationS = t;
    }
    // The instrument's own PI of 2.5 differs from the computed 2.51, so the two can be told apart
    // in the text.
    test.instrumentDar = 1.31;
    test.instrumentPi = 2.5;
    return test;
}

ReportDocument document(const InsulationTest &test, const ReportOptions &options)
{
    ReportDocument doc;
    doc.test = test;
    doc.options = options;
    // The figures are computed here, once, so the options must be complete before the call.
    // Language and trend can be set on the document afterwards.
    doc.figures = ReportFigures::compute(test, options);
    doc.instrument = QStringLiteral("virtual-instrument-1 (VI-0001)");
    doc.programVersion = QStringLiteral("1.00");
    doc.created = QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0));
    return doc;
}

} // namespace

QString TestReportPdf::render(const ReportDocument &doc, const QString &name)
{
    const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
    QString error;
    if (!ReportPdf::write(doc, pdf, &error))
        return QStringLiteral("write failed: ") + error;
    const QByteArray keep = qgetenv("ORVANTA_REPORT_PDF_DIR");
    if (!keep.isEmpty()) {
        // QFile::copy does not overwrite, so a report kept from an earlier run has to go first.
        QFile::remove(QString::fromLocal8Bit(keep) + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        QFile::copy(pdf, QString::fromLocal8Bit(keep) + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    }
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A tool that is not installed also ends here, since waiting for a process that did not start
    // returns false.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + pdftotext.errorString();
    // One space between words, so table layout does not matter.
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

void TestReportPdf::textMatchesFigures_data()
{
    QTest::addColumn<double>("celsius");
    QTest::addColumn<bool>("aboveRangeAtEnd");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QStringList>("expected");

    // 1 GΩ at one minute times 0.250 gives the 250 MΩ expected at 40 °C.
    QTest::newRow("20 °C") << 20.0 << false << false
                           << QStringList{"pass", "20.0 °C", "0.250", "250 MΩ", "2.51"};
    QTest::newRow("no temperature") << std::nan("") << false << false
                                    << QStringList{"incomplete", "not given",
                                                   "no winding temperature given"};
    // At 40 °C the one-minute value stays 1 GΩ, below the 5000 MΩ that would waive the PI, so a PI
    // that cannot be formed leaves the verdict incomplete.
    QTest::newRow("above range at 10 min") << 40.0 << true << false
                                           << QStringList{"above range", "not formed",
                                                          "incomplete"};
    // At 60 °C the factor is 4.00, so 1 GΩ becomes 4.00 GΩ.
    QTest::newRow("Chinese") << 60.0 << false << true
                             << QStringList{"绝缘测试报告", "合格", "4.00", "4.00 GΩ"};
}

void TestReportPdf::textMatchesFigures()
{
    QFETCH(double, celsius);
    QFETCH(bool, aboveRangeAtEnd);
    QFETCH(bool, chinese);
    QFETCH(QStringList, expected);

    ReportOptions options;
    if (!std::isnan(celsius))
        options.temperatureC = celsius;
    options.asset = QStringLiteral("Pump motor M3");
    options.operatorName = QStringLiteral("J. Doe");
    // The build puts the program's catalogue beside the test.
    QTranslator translator;
    if (chinese) {
        // A missing catalogue fails the row here, before an English report could be searched for
        // Chinese words.
        QVERIFY(translator.load(QCoreApplication::applicationDirPath() + QStringLiteral("/zh_CN.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    ReportDocument doc = document(polarizingWinding(aboveRangeAtEnd), options);
    doc.chinese = chinese;
    // Row names hold spaces and signs that are awkward in file names: "20 °C" becomes
    // report-20__C.
    const QString text = render(doc, QStringLiteral("report-%1").arg(QTest::currentDataTag())
                                         .replace(QRegularExpression("[^a-zA-Z0-9-]"), "_"));
    // Removed before the checks, because a failing QVERIFY returns at once.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(!text.startsWith(QLatin1String("write failed"))
                 && !text.startsWith(QLatin1String("pdftotext failed")), qPrintable(text));

    for (const QString &word : expected)
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" not in: ") + text));
    for (const QString &word : {QStringLiteral("Pump motor M3"), QStringLiteral("J. Doe"),
                                QStringLiteral("1000 V"), QStringLiteral("virtual-instrument-1"),
                                QStringLiteral("IEEE 43-2013"), QStringLiteral("Orvanta 1.00")})
        QVERIFY2(text.contains(word), qPrintable(word));

    // Every number of the JSON appears, written as the report writes it.
    const QJsonObject json = ReportJson::testObject(doc.test, doc.figures, options);
    const QJsonObject r = json.value("r_ohm").toObject();
    // The JSON holds unrounded values, so each goes through the report's own formatter before the
    // search: 2.5118...e9 is looked for as 2.51 GΩ. Null means there is no such reading and is
    // skipped.
    for (const QString &key : r.keys()) {
        if (!r.value(key).isNull())
            QVERIFY2(text.contains(ReportFormat::ohms(r.value(key).toDouble())), qPrintable(key));
    }
    for (const char *key : {"dar", "pi", "instrument_dar", "instrument_pi"}) {
        if (!json.value(key).isNull())
            QVERIFY2(text.contains(ReportFormat::ratio(json.value(key).toDouble())), key);
    }
    // Null when no temperature was given, as there is then no corrected value.
    if (!json.value("r60_40c_ohm").isNull())
        QVERIFY(text.contains(ReportFormat::ohms(json.value("r60_40c_ohm").toDouble())));
}

void TestReportPdf::trendTable()
{
    ReportOptions options;
    options.temperatureC = 40.0;
    ReportDocument doc = document(polarizingWinding(false), options);
    // The second entry has neither a resistance nor a PI. Its row must still appear, with a dash
    // for each.
    doc.trend = {{QDateTime(QDate(2024, 3, 2), QTime(8, 0)), {Reading::Value, 3.1e9}, 2.8},
                 {QDateTime(QDate(2025, 3, 9), QTime(8, 0)), {}, std::nullopt}};
    const QString text = render(doc, QStringLiteral("report-trend"));
    QVERIFY2(text.contains(QStringLiteral("Earlier tests of this asset")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("2024-03-02 08:00 3.10 GΩ 2.80")));
    QVERIFY(text.contains(QStringLiteral("2025-03-09 08:00 — —")));
}

void TestReportPdf::unwritablePath()
{
    const ReportDocument doc = document(polarizingWinding(false), ReportOptions());
    QString error;
    // The parent folders do not exist. The writer must report this through its return value and
    // fill in the reason, not create them.
    QVERIFY(!ReportPdf::write(doc, dir.filePath(QStringLiteral("missing/dir/report.pdf")), &error));
    QVERIFY(!error.isEmpty());
}

// Creates the application object that the translator and applicationDirPath() depend on.
QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
