#pragma once

#include "TestFigures.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// How the report writes its numbers, shared by the PDF and the dialog so both read alike.
class ReportFormat
{
    Q_DECLARE_TR_FUNCTIONS(ReportFormat)
public:
    // Three significant figures in MΩ, GΩ or TΩ: "200 MΩ", "19.5 GΩ", "2.00 TΩ".
    static QString ohms(double ohm);
    // A reading, "> 10.0 TΩ (above range)" for a lower bound, "—" when absent.
    static QString reading(const Reading &reading);
    static QString amperes(double ampere);
    static QString ratio(const std::optional<double> &value);
    static QString result(TestFigures::Result result);
    static QString overall(TestFigures::Overall overall);
    static QString dash();
};
