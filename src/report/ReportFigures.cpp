/*
 * Turns one test and the operator's options into the report's figures and verdicts. compute()
 * reads the resistance at the fixed times, forms the ratios, corrects R(60) to 40 °C and then
 * judges, and each stage uses fields filled by the one before, so the order matters. A reading
 * above range is carried along as a lower bound: it yields no ratio, and it can pass the
 * resistance minimum but not fail it.
 */
#include "ReportFigures.h"

#include <cmath>

namespace {

Reading fromSample(const TestSample &s)
{
    return {s.aboveRange ? Reading::AboveRange : Reading::Value, s.ohm};
}

// PI and DAR tests carry their two readings at the set times; the curve in between
// holds RES1, not the resistance, so nothing is interpolated there.
Reading instrumentReadingAt(const InsulationTest &test, int t)
{
    // A set time counts only if it is exactly t and the test ran that long: a reading set for 60 s
    // in a test stopped at 45 s is absent.
    auto reading = [&](int setS, double ohm, bool above) -> Reading {
        if (setS != t || test.durationS < setS || !std::isfinite(ohm) || ohm <= 0.0)
            return {};
        return {above ? Reading::AboveRange : Reading::Value, ohm};
    };
    // RES2 is tried first, so it wins if both set times equal t.
    const Reading second = reading(test.timeSet2S, test.res2Ohm, test.res2AboveRange);
    return second.known() ? second : reading(test.timeSetS, test.res1Ohm, test.res1AboveRange);
}

TestFigures::Result judge(double value, double minimum)
{
    return value >= minimum ? TestFigures::Result::Pass : TestFigures::Result::Fail;
}

} // namespace

// Expects samples in time order: before ends as the last usable one earlier than t, after as the
// first one later. An exact match returns at once, without interpolation.
Reading ReportFigures::resistanceAt(const QVector<TestSample> &samples, double t)
{
    const TestSample *before = nullptr;
    const TestSample *after = nullptr;
    for (const TestSample &s : samples) {
        if (!std::isfinite(s.ohm))
            continue;
        if (s.t_s == t)
            return fromSample(s);
        if (s.t_s < t)
            before = &s;
        else if (!after)
            after = &s;
    }
    if (!before || !after)
        return {};
    // The divisor cannot be zero, as before lies strictly below t and after strictly above. For t
    // = 60 between 100 MΩ at 58 s and 110 MΩ at 63 s, w is 0.4 and the result 104 MΩ.
    const double w = (t - before->t_s) / (after->t_s - before->t_s);
    const double ohm = before->ohm + w * (after->ohm - before->ohm);
    // One neighbour above range is enough to make the interpolated value a lower bound too.
    const bool above = before->aboveRange || after->aboveRange;
    return {above ? Reading::AboveRange : Reading::Value, ohm};
}

std::optional<double> ReportFigures::ratio(const Reading &numerator, const Reading &denominator)
{
    if (numerator.state != Reading::Value || denominator.state != Reading::Value
        || denominator.ohm <= 0.0)
        return std::nullopt;
    return numerator.ohm / denominator.ohm;
}

// The factor doubles with each 10 °C: 0.5 at 30 °C, 1 at 40 °C, 2 at 50 °C.
double ReportFigures::temperatureFactor(double temperatureC)
{
    return std::pow(0.5, (40.0 - temperatureC) / 10.0);
}

std::optional<double> ReportFigures::irMinimumOhm(const ReportOptions &options)
{
    switch (options.winding) {
    case ReportOptions::Winding::Random:
        return 5e6;
    case ReportOptions::Winding::Pre1970:
        if (!options.ratedKv)
            return std::nullopt;
        // One megohm per kV plus one: 4 kV gives 5 MΩ.
        return (*options.ratedKv + 1.0) * 1e6;
    case ReportOptions::Winding::Form:
        break;
    }
    // A form winding without a rated voltage falls through to the higher minimum of 100 MΩ.
    if (options.ratedKv && *options.ratedKv < 1.0)
        return 5e6;
    return 100e6;
}

double ReportFigures::piMinimum(ReportOptions::ThermalClass thermalClass)
{
    return thermalClass == ReportOptions::ThermalClass::A ? 1.5 : 2.0;
}

TestFigures ReportFigures::compute(const InsulationTest &test, const ReportOptions &options)
{
    using Result = TestFigures::Result;
    using Gap = TestFigures::Gap;
    TestFigures f;
    for (size_t i = 0; i < TestFigures::points.size(); ++i) {
        const int t = TestFigures::points[i];
        f.r[i] = test.isInstrumentRatioTest() ? instrumentReadingAt(test, t)
                                              : resistanceAt(test.samples, t);
    }
    const Reading &r30 = f.at(30);
    const Reading &r60 = f.at(60);
    const Reading &r600 = f.at(600);
    f.dar = ratio(r60, r30);
    f.pi = ratio(r600, r60);
    // Tells a ratio blocked by a lower bound from one whose readings are missing.
    f.darAboveRange = !f.dar && r60.known() && r30.known();
    f.piAboveRange = !f.pi && r600.known() && r60.known();

    if (options.temperatureC && std::isfinite(*options.temperatureC)) {
        f.kT = temperatureFactor(*options.temperatureC);
        // The state is kept, so a lower bound is still one after the correction.
        if (r60.known())
            f.r60At40 = {r60.state, *f.kT * r60.ohm};
    }

    f.irMinimumOhm = irMinimumOhm(options);
    f.piMinimum = piMinimum(options.thermalClass);

    // A lower bound at or above the minimum passes; below it, it proves nothing.
    if (!r60.known()) {
        f.irGap = Gap::MissingReading;
    } else if (!f.kT) {
        f.irGap = Gap::NoTemperature;
    } else if (!f.irMinimumOhm) {
        f.irGap = Gap::NoRatedKv;
    } else if (f.r60At40.state == Reading::AboveRange && f.r60At40.ohm < *f.irMinimumOhm) {
        // With a minimum of 100 MΩ, a bound of 80 MΩ ends here, while one of 120 MΩ goes on to
        // judge() and passes.
        f.irGap = Gap::AboveRange;
    } else {
        f.ir = judge(f.r60At40.ohm, *f.irMinimumOhm);
    }

    // The waiver comes before the PI is looked at, so a low PI cannot fail a test whose corrected
    // R(60) is above the limit. A lower bound above the limit waives it as well.
    if (f.r60At40.known() && f.r60At40.ohm > piWaiverOhm)
        f.piGap = Gap::Waived;
    else if (f.pi)
        f.piResult = judge(*f.pi, f.piMinimum);
    else
        f.piGap = (f.piAboveRange) ? Gap::AboveRange : Gap::MissingReading;

    // One failure decides the whole, even if the other check was not assessed. A pass needs the
    // resistance to pass and the PI to pass or be waived.
    const bool piSettled = f.piResult == Result::Pass || f.piGap == Gap::Waived;
    if (f.ir == Result::Fail || f.piResult == Result::Fail)
        f.overall = TestFigures::Overall::Fail;
    else if (f.ir == Result::Pass && piSettled)
        f.overall = TestFigures::Overall::Pass;
    else
        f.overall = TestFigures::Overall::Incomplete;
    return f;
}
