/*
 * Turns readings, currents, ratios and verdicts into display text. Numbers are scaled to a unit
 * and then handed to threeFigures(), while absent or non-finite ones become dash(), so a gap looks
 * the same throughout.
 */
#include "ReportFormat.h"

#include <cmath>

namespace {

QString threeFigures(double v)
{
    const int decimals = v < 10.0 ? 2 : v < 100.0 ? 1 : 0;
    return QString::number(v, 'f', decimals);
}

} // namespace

QString ReportFormat::dash()
{
    return QStringLiteral("—");
}

QString ReportFormat::ohms(double ohm)
{
    if (!std::isfinite(ohm))
        return dash();
    // Rounding may carry a value to the next unit: 999.7 MΩ is written 1.00 GΩ.
    if (ohm >= 999.5e9)
        return threeFigures(ohm / 1e12) + QStringLiteral(" TΩ");
    if (ohm >= 999.5e6)
        return threeFigures(ohm / 1e9) + QStringLiteral(" GΩ");
    if (ohm >= 999.5e3)
        return threeFigures(ohm / 1e6) + QStringLiteral(" MΩ");
    // The smallest unit here, so 500 Ω is written "0.50 kΩ".
    return threeFigures(ohm / 1e3) + QStringLiteral(" kΩ");
}

QString ReportFormat::reading(const Reading &reading)
{
    switch (reading.state) {
    case Reading::Value:
        return ohms(reading.ohm);
    case Reading::AboveRange:
        return tr("> %1 (above range)").arg(ohms(reading.ohm));
    case Reading::Absent:
        break;
    }
    return dash();
}

QString ReportFormat::amperes(double ampere)
{
    if (!std::isfinite(ampere))
        return dash();
    // The limits lie half a last digit below the unit, as in ohms(): 999.6 µA is written "1.00
    // mA", not "1000 µA".
    if (ampere >= 0.9995e-3)
        return threeFigures(ampere * 1e3) + QStringLiteral(" mA");
    if (ampere >= 0.9995e-6)
        return threeFigures(ampere * 1e6) + QStringLiteral(" µA");
    return threeFigures(ampere * 1e9) + QStringLiteral(" nA");
}

QString ReportFormat::ratio(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'f', 2) : dash();
}

QString ReportFormat::result(TestFigures::Result result)
{
    switch (result) {
    case TestFigures::Result::Pass:
        return tr("pass");
    case TestFigures::Result::Fail:
        return tr("fail");
    case TestFigures::Result::NotAssessed:
        break;
    }
    // Also catches a value outside the enum, so the function returns text in any case.
    return tr("not assessed");
}

QString ReportFormat::overall(TestFigures::Overall overall)
{
    switch (overall) {
    case TestFigures::Overall::Pass:
        return tr("pass");
    case TestFigures::Overall::Fail:
        return tr("fail");
    case TestFigures::Overall::Incomplete:
        break;
    }
    return tr("incomplete");
}
