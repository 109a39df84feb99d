#pragma once

#include <QString>

#include <optional>

// What the operator tells the report about the machine; the test records cannot know it.
struct ReportOptions
{
    enum class Winding { Form, Random, Pre1970 };
    enum class ThermalClass { A, B, F, H };

    std::optional<double> temperatureC;
    ThermalClass thermalClass = ThermalClass::F;
    Winding winding = Winding::Form;
    std::optional<double> ratedKv;
    QString asset;
    QString operatorName;

    // "form", "random", "pre1970" and "A", "B", "F", "H": the command line's and the JSON's words.
    static QString windingKey(Winding winding);
    static std::optional<Winding> windingFromKey(const QString &key);
    static QString classKey(ThermalClass thermalClass);
    static std::optional<ThermalClass> classFromKey(const QString &key);
};
