#pragma once

#include "InsulationTest.h"
#include "ReportDocument.h"
#include "ReportOptions.h"
#include "TestFigures.h"

#include <QByteArray>
#include <QJsonObject>
#include <QVector>

// The report as JSON, for scripts: {"tests":[{...}, ...], "trend":[{...}, ...]}, null for
// what is absent.
// docs/DATA.md describes every key.
class ReportJson
{
public:
    static QJsonObject testObject(const InsulationTest &test, const TestFigures &figures,
                                  const ReportOptions &options);
    static QJsonObject trendObject(const TrendEntry &entry);
    // trend: earlier tests of the same asset, oldest first.
    static QByteArray document(const QVector<InsulationTest> &tests, const ReportOptions &options,
                               const QVector<TrendEntry> &trend = {});
};
