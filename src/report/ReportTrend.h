#pragma once

#include "InsulationTest.h"
#include "ReportDocument.h"
#include "ReportOptions.h"
#include "TestFigures.h"

#include <QString>
#include <QVector>

class SessionStore;

// The trend of an asset across sessions: each report keeps its figures with its session in
// the store, and a later report of the same asset reads the earlier ones back.
class ReportTrend
{
public:
    // Keeps what the report says about the session; nothing is kept without an asset.
    // False with the store's reason in *error.
    static bool remember(SessionStore &store, qint64 sessionId, const InsulationTest &test,
                         const TestFigures &figures, const ReportOptions &options, QString *error = nullptr);

    // Earlier tests of the asset in other sessions, oldest first; none without an asset.
    static QVector<TrendEntry> earlier(SessionStore &store, qint64 sessionId, const InsulationTest &test,
                                       const QString &asset);
};
