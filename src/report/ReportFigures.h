#pragma once

#include "InsulationTest.h"
#include "ReportOptions.h"
#include "TestFigures.h"

#include <QVector>

#include <optional>

// The figures of the insulation report as plain functions: R(t), the ratios, the
// correction to 40 °C and the verdict against IEEE 43-2013's recommended minimums.
class ReportFigures
{
public:
    // The reading taken at t, else linear interpolation between the readings just before
    // and after t; absent outside the curve. Unusable readings (NaN) are skipped.
    static Reading resistanceAt(const QVector<TestSample> &samples, double t);

    // numerator / denominator when both are numbers; a lower bound gives no ratio.
    static std::optional<double> ratio(const Reading &numerator, const Reading &denominator);

    // K_T = 0.5^((40 - T) / 10).
    static double temperatureFactor(double temperatureC);

    // The minimum R(60) at 40 °C for the winding; none for a pre-1970 winding without its kV.
    static std::optional<double> irMinimumOhm(const ReportOptions &options);
    static double piMinimum(ReportOptions::ThermalClass thermalClass);

    // Above this R(60) at 40 °C the PI need not be assessed.
    static constexpr double piWaiverOhm = 5000e6;

    static TestFigures compute(const InsulationTest &test, const ReportOptions &options);
};
