/*
 * Turns a number with a unit text into ohms or amperes by picking a factor for the unit; an
 * unmatched unit leaves the factor at 0, which scaled() answers with NaN.
 */
#include "SiValue.h"

#include <cmath>
#include <limits>

namespace {

// Zero passes as a real value; only negative and non-finite numbers are refused.
double scaled(const ValueBox &box, double factor)
{
    if (factor <= 0.0 || !std::isfinite(box.value) || box.value < 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    return box.value * factor;
}

} // namespace

double SiValue::ohms(const ValueBox &box)
{
    double factor = 0.0;
    if (box.unit == QStringLiteral("MΩ"))
        factor = 1e6;
    else if (box.unit == QStringLiteral("GΩ"))
        factor = 1e9;
    else if (box.unit == QStringLiteral("TΩ"))
        factor = 1e12;
    else if (box.unit == QStringLiteral("Ω"))
        factor = 1.0;
    return scaled(box, factor);
}

double SiValue::amperes(const ValueBox &box)
{
    double factor = 0.0;
    if (box.unit == QLatin1String("nA"))
        factor = 1e-9;
    else if (box.unit == QLatin1String("uA") || box.unit == QStringLiteral("μA"))
        factor = 1e-6;
    else if (box.unit == QLatin1String("mA"))
        factor = 1e-3;
    return scaled(box, factor);
}

// The high byte holds minutes and the low byte seconds: 0x0A1E gives 10 * 60 + 30 = 630.
int SiValue::seconds(quint16 packed)
{
    return (packed >> 8) * 60 + (packed & 0xFF);
}
