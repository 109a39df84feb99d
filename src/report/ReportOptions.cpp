/*
 * Translates winding types and thermal classes to their text keys and back. The reverse lookups
 * compare against the forward functions, so each spelling is kept in one place.
 */
#include "ReportOptions.h"

QString ReportOptions::windingKey(Winding winding)
{
    switch (winding) {
    case Winding::Random:
        return QStringLiteral("random");
    case Winding::Pre1970:
        return QStringLiteral("pre1970");
    case Winding::Form:
        break;
    }
    // Form is the fallback, matching the default of the winding field.
    return QStringLiteral("form");
}

// Case is ignored, so "Random" matches; an unknown key gives nullopt, not a default. A new winding
// type must be added to this list as well, or its key is not recognised.
std::optional<ReportOptions::Winding> ReportOptions::windingFromKey(const QString &key)
{
    for (Winding w : {Winding::Form, Winding::Random, Winding::Pre1970}) {
        if (key.compare(windingKey(w), Qt::CaseInsensitive) == 0)
            return w;
    }
    return std::nullopt;
}

QString ReportOptions::classKey(ThermalClass thermalClass)
{
    switch (thermalClass) {
    case ThermalClass::A:
        return QStringLiteral("A");
    case ThermalClass::B:
        return QStringLiteral("B");
    case ThermalClass::H:
        return QStringLiteral("H");
    case ThermalClass::F:
        break;
    }
    return QStringLiteral("F");
}

std::optional<ReportOptions::ThermalClass> ReportOptions::classFromKey(const QString &key)
{
    for (ThermalClass c : {ThermalClass::A, ThermalClass::B, ThermalClass::F, ThermalClass::H}) {
        if (key.compare(classKey(c), Qt::CaseInsensitive) == 0)
            return c;
    }
    return std::nullopt;
}
