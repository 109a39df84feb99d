/*
 * Builds the JSON form of the report from tests, options and earlier results. document() computes
 * the figures for each test and passes them to testObject(), then adds the trend entries through
 * trendObject(). Small helpers turn what is absent into null instead of dropping the key, so a
 * script finds the same top-level keys in each test. Resistances are plain numbers in ohms, and
 * whether one is only a lower bound is told separately.
 */
#include "ReportJson.h"

#include "ReportFigures.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// JSON has no NaN or infinity, so these become null like an absent value.
QJsonValue number(const std::optional<double> &value)
{
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A lower bound is written as its bare number; callers must report the above-range state beside
// it.
QJsonValue ohms(const Reading &reading)
{
    return reading.known() ? QJsonValue(reading.ohm) : QJsonValue(QJsonValue::Null);
}

// For raw resistances without a Reading state: zero, the default in InsulationTest, counts as no
// result and becomes null.
QJsonValue positiveOhms(double ohm)
{
    return std::isfinite(ohm) && ohm > 0.0 ? QJsonValue(ohm) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The figures must come from the same test and options, since inputs and results are written side
// by side without being checked against each other. QJsonObject sorts its keys, so the order of
// the inserts does not show in the output.
QJsonObject ReportJson::testObject(const InsulationTest &test, const TestFigures &figures,
                                   const ReportOptions &options)
{
    QJsonObject o;
    o.insert(QStringLiteral("index"), test.index);
    o.insert(QStringLiteral("mode"), DMMData::modeText(test.mode));
    o.insert(QStringLiteral("start"), test.start.isValid()
                 ? QJsonValue(test.start.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("vset_v"), test.vsetV);
    o.insert(QStringLiteral("duration_s"), test.durationS);

    QJsonObject r;
    QJsonArray above;
    // The keys are the times in seconds as text, such as "60". A time listed in above marks its
    // number in r as a lower bound.
    for (size_t i = 0; i < TestFigures::points.size(); ++i) {
        const QString key = QString::number(TestFigures::points[i]);
        r.insert(key, ohms(figures.r[i]));
        if (figures.r[i].state == Reading::AboveRange)
            above.append(key);
    }
    o.insert(QStringLiteral("r_ohm"), r);
    o.insert(QStringLiteral("above_range"), above);
    o.insert(QStringLiteral("dar"), number(figures.dar));
    o.insert(QStringLiteral("pi"), number(figures.pi));
    o.insert(QStringLiteral("instrument_pi"), number(test.instrumentPi));
    o.insert(QStringLiteral("instrument_dar"), number(test.instrumentDar));
    // Only PI and DAR tests have these two readings; for other modes the key is still written, as
    // null.
    if (test.isInstrumentRatioTest()) {
        QJsonObject inst;
        inst.insert(QStringLiteral("res1_ohm"), positiveOhms(test.res1Ohm));
        inst.insert(QStringLiteral("res1_above_range"), test.res1AboveRange);
        inst.insert(QStringLiteral("time_set1_s"), test.timeSetS);
        inst.insert(QStringLiteral("res2_ohm"), positiveOhms(test.res2Ohm));
        inst.insert(QStringLiteral("res2_above_range"), test.res2AboveRange);
        inst.insert(QStringLiteral("time_set2_s"), test.timeSet2S);
        o.insert(QStringLiteral("instrument_readings"), inst);
    } else {
        o.insert(QStringLiteral("instrument_readings"), QJsonValue(QJsonValue::Null));
    }
    // The operator's inputs are repeated beside the results, so the correction and the minimums
    // can be followed from the JSON alone.
    o.insert(QStringLiteral("temperature_c"), number(options.temperatureC));
    o.insert(QStringLiteral("k_t"), number(figures.kT));
    o.insert(QStringLiteral("r60_40c_ohm"), ohms(figures.r60At40));
    o.insert(QStringLiteral("winding"), ReportOptions::windingKey(options.winding));
    o.insert(QStringLiteral("thermal_class"), ReportOptions::classKey(options.thermalClass));
    o.insert(QStringLiteral("rated_kv"), number(options.ratedKv));

    QJsonObject minimums;
    // Null when no minimum could be set, as for a pre-1970 winding without its rated voltage.
    minimums.insert(QStringLiteral("r60_40c_ohm"), number(figures.irMinimumOhm));
    minimums.insert(QStringLiteral("pi"), figures.piMinimum);
    o.insert(QStringLiteral("minimums"), minimums);

    QJsonObject verdict;
    verdict.insert(QStringLiteral("ir"), TestFigures::resultKey(figures.ir));
    verdict.insert(QStringLiteral("pi"), TestFigures::resultKey(figures.piResult));
    verdict.insert(QStringLiteral("overall"), TestFigures::overallKey(figures.overall));
    o.insert(QStringLiteral("verdict"), verdict);
    return o;
}

QJsonObject ReportJson::trendObject(const TrendEntry &entry)
{
    QJsonObject o;
    o.insert(QStringLiteral("date"), entry.date.isValid()
                 ? QJsonValue(entry.date.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("r60_40c_ohm"), ohms(entry.r60At40));
    // The entry holds a single resistance, so a flag does here what the above_range list does for
    // a test.
    o.insert(QStringLiteral("r60_40c_above_range"), entry.r60At40.state == Reading::AboveRange);
    o.insert(QStringLiteral("pi"), number(entry.pi));
    return o;
}

QByteArray ReportJson::document(const QVector<InsulationTest> &tests, const ReportOptions &options,
                                const QVector<TrendEntry> &trend)
{
    QJsonArray list;
    // The same options apply to all tests in the list, including temperature and winding.
    for (const InsulationTest &test : tests)
        list.append(testObject(test, ReportFigures::compute(test, options), options));
    QJsonObject root;
    root.insert(QStringLiteral("tests"), list);
    QJsonArray earlier;
    for (const TrendEntry &e : trend)
        earlier.append(trendObject(e));
    root.insert(QStringLiteral("trend"), earlier);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
