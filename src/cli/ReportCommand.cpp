/*
 * Cuts a session's live records into insulation tests, computes the figures of one of them and
 * writes these as PDF, JSON or both. Options are checked first, so a wrong value ends with Usage
 * before the store is opened. The records then pass from SessionRecordReader to TestSegmenter, and
 * the chosen test goes through ReportFigures and ReportTrend. ReportOptions carries the user's
 * details through all later steps. The store is not only read: the reported test is also
 * remembered in it.
 */
#include "ReportCommand.h"

#include "CliContext.h"
#include "ReportFigures.h"
#include "ReportJson.h"
#include "ReportPdf.h"
#include "ReportTrend.h"
#include "SessionRecordReader.h"
#include "SessionStore.h"
#include "TestSegmenter.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

bool readNumber(const QString &text, double *out)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok && std::isfinite(v))
        *out = v;
    return ok && std::isfinite(v);
}

} // namespace

QString ReportCommand::summary() const
{
    return tr("Writes the insulation test report of a session: R(t), DAR, PI, the reading "
              "corrected to 40 °C and the verdict, as PDF and/or JSON.");
}

int ReportCommand::run(CliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    addSessionArgument(parser);
    const QCommandLineOption test(QStringLiteral("test"),
                                  tr("The test to report, from 1 (default: the PDF shows the last "
                                     "test, the JSON every test)."), QStringLiteral("N"));
    const QCommandLineOption output(QStringLiteral("output"), tr("The PDF file to write."),
                                    QStringLiteral("FILE.pdf"));
    const QCommandLineOption json(QStringLiteral("json"), tr("Writes the figures as JSON to standard output."));
    const QCommandLineOption temperature(QStringLiteral("temperature"),
                                         tr("Winding temperature in °C; without it nothing is "
                                            "corrected to 40 °C."), QStringLiteral("C"));
    const QCommandLineOption thermalClass(QStringLiteral("class"),
                                          tr("Thermal class A, B, F or H (default F)."),
                                          QStringLiteral("A|B|F|H"));
    const QCommandLineOption winding(QStringLiteral("winding"),
                                     tr("form, random or pre1970 (default form)."),
                                     QStringLiteral("form|random|pre1970"));
    const QCommandLineOption ratedKv(QStringLiteral("rated-kv"), tr("Rated voltage of the machine in kV."),
                                     QStringLiteral("KV"));
    const QCommandLineOption asset(QStringLiteral("asset"), tr("The machine tested."), QStringLiteral("TEXT"));
    const QCommandLineOption operatorName(QStringLiteral("operator"), tr("Who tested it."),
                                          QStringLiteral("TEXT"));
    parser.addOptions({test, output, json, temperature, thermalClass, winding, ratedKv, asset, operatorName});
    int code = Done;
    if (!parse(context, parser, arguments, &code))
        return code;
    if (parser.positionalArguments().size() != 1) {
        context.fail(tr("report needs one session: a number or last."));
        return Usage;
    }
    // --json alone is enough. An empty --output value counts as no file, here and again where the
    // PDF is written.
    if (!parser.isSet(json) && (!parser.isSet(output) || parser.value(output).isEmpty())) {
        context.fail(tr("report needs --output FILE.pdf, --json or both."));
        return Usage;
    }

    // Starts with the defaults of ReportOptions; the checks below overwrite only what was given on
    // the command line.
    ReportOptions options;
    if (parser.isSet(temperature)) {
        double v = 0;
        // readNumber() has to come first, as v is only meaningful once it succeeds. Both ends are
        // allowed: -50 and 250 pass, 250.1 does not.
        if (!readNumber(parser.value(temperature), &v) || v < -50.0 || v > 250.0) {
            context.fail(tr("--temperature is a number of °C between -50 and 250."));
            return Usage;
        }
        options.temperatureC = v;
    }
    if (parser.isSet(ratedKv)) {
        double v = 0;
        // Zero is refused and 1000 is still accepted.
        if (!readNumber(parser.value(ratedKv), &v) || v <= 0.0 || v > 1000.0) {
            context.fail(tr("--rated-kv is a positive number of kV."));
            return Usage;
        }
        options.ratedKv = v;
    }
    if (parser.isSet(thermalClass)) {
        // The result is empty for an unknown key, so it must be tested before it is dereferenced.
        const auto c = ReportOptions::classFromKey(parser.value(thermalClass));
        if (!c) {
            context.fail(tr("--class is A, B, F or H."));
            return Usage;
        }
        options.thermalClass = *c;
    }
    if (parser.isSet(winding)) {
        const auto w = ReportOptions::windingFromKey(parser.value(winding));
        if (!w) {
            context.fail(tr("--winding is form, random or pre1970."));
            return Usage;
        }
        options.winding = *w;
    }
    options.asset = parser.value(asset);
    options.operatorName = parser.value(operatorName);
    // 0 means that no test was asked for. Since --test 0 is refused below, the later checks can
    // rely on testNumber > 0.
    int testNumber = 0;
    if (parser.isSet(test)) {
        bool ok = false;
        testNumber = parser.value(test).toInt(&ok);
        if (!ok || testNumber < 1) {
            context.fail(tr("--test is a test number from 1."));
            return Usage;
        }
    }

    SessionStore store;
    const qint64 id = openSession(context, parser, store);
    if (id < 0)
        return Failed;
    const SessionInfo info = store.session(id);

    // Every live frame counts, not only those that became table rows: a test is what
    // the instrument measured, whatever the window's sampling kept.
    // A chunk at a time, cut as it is read: only the tests' curves are held.
    TestSegmenter segmenter;
    SessionRecordReader reader(store, id, false);
    QVector<SessionRecordReader::Record> records;
    while (reader.next(records)) {
        for (const SessionRecordReader::Record &r : qAsConst(records)) {
            // Records marked as stored are left out, so only live measurements form the curves.
            if (!r.stored)
                segmenter.add(r.data.data());
        }
    }
    // Checked before the tests are taken: a session read only in part could end in a shortened
    // test with wrong figures.
    if (reader.failed()) {
        context.failRead(store, id);
        return Failed;
    }
    QVector<InsulationTest> tests = segmenter.finish();
    if (tests.isEmpty()) {
        context.fail(tr("Session %1 holds no IR, Time, PI or DAR test.").arg(id));
        return Failed;
    }
    // Can only be checked now, because the number of tests is known once the whole session is
    // read. It therefore ends with Failed, not Usage.
    if (testNumber > tests.size()) {
        context.fail(tr("Session %1 holds %2 tests; there is no test %3.").arg(id).arg(tests.size()).arg(testNumber));
        return Failed;
    }

    // The reported test is kept with the session for the asset's later reports.
    const InsulationTest reported = tests.at(testNumber > 0 ? testNumber - 1 : tests.size() - 1);
    const TestFigures reportedFigures = ReportFigures::compute(reported, options);
    // Read before remember() below, so the entry written by this run cannot appear in its own
    // trend.
    const QVector<TrendEntry> trend = ReportTrend::earlier(store, id, reported, options.asset);
    QString storeError;
    // Failing to keep the report is only a warning; the PDF and JSON are still produced.
    if (!ReportTrend::remember(store, id, reported, reportedFigures, options, &storeError))
        context.warn(tr("The report is not kept in the store: %1").arg(storeError));

    if (parser.isSet(output) && !parser.value(output).isEmpty()) {
        ReportDocument doc;
        doc.test = reported;
        doc.options = options;
        doc.figures = reportedFigures;
        doc.trend = trend;
        // With a serial number the report shows "SERIAL (PATH)", otherwise the device path alone.
        doc.instrument = info.serial.isEmpty() ? info.devicePath
                                               : QStringLiteral("%1 (%2)").arg(info.serial, info.devicePath);
        doc.programVersion = QCoreApplication::applicationVersion();
        doc.created = QDateTime::currentDateTime();
        // The PDF's language follows the default locale; there is no option for it.
        doc.chinese = QLocale().language() == QLocale::Chinese;
        QString error;
        // A failed PDF ends the command before the JSON is printed, so standard output stays empty
        // in that case.
        if (!ReportPdf::write(doc, parser.value(output), &error)) {
            context.fail(tr("Cannot write %1: %2").arg(parser.value(output), error));
            return Failed;
        }
    }
    if (parser.isSet(json)) {
        // With --test the list shrinks to that one test; otherwise the JSON covers all of them.
        // The trend passed along belongs to the reported test in both cases, which is the last one
        // when --test is absent.
        if (testNumber > 0)
            tests = {tests.at(testNumber - 1)};
        context.out(ReportJson::document(tests, options, trend));
    }
    return Done;
}
