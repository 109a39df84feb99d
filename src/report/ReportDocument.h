#pragma once

#include "InsulationTest.h"
#include "ReportOptions.h"
#include "TestFigures.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// One earlier test of the same asset, for the trend table.
struct TrendEntry
{
    QDateTime date;
    Reading r60At40;
    std::optional<double> pi;
};

// Everything one report page lays out; the figures are computed before it is built.
struct ReportDocument
{
    InsulationTest test;
    TestFigures figures;
    ReportOptions options;
    QString instrument;
    QString programVersion;
    QDateTime created;
    QVector<TrendEntry> trend;
    bool chinese = false; // picks the font that has the Chinese glyphs
};
