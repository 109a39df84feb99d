/*
 * Carries a test's key figures through the session store, so that a later report on the same asset
 * can list them. remember() fills one SessionReport from the figures, and earlier() turns stored
 * ones back into trend entries. Both trim the asset name, so stray blanks do not part a report
 * from its history.
 */
#include "ReportTrend.h"

#include "SessionStore.h"

#include <QDateTime>

#include <limits>

bool ReportTrend::remember(SessionStore &store, qint64 sessionId, const InsulationTest &test,
                           const TestFigures &figures, const ReportOptions &options, QString *error)
{
    const QString asset = options.asset.trimmed();
    if (asset.isEmpty())
        return true;
    SessionReport report;
    report.sessionId = sessionId;
    report.asset = asset;
    report.madeMs = QDateTime::currentMSecsSinceEpoch();
    // Without a valid start the time of the report stands in, so the entry still has a date to be
    // placed by.
    report.testedMs = test.start.isValid() ? test.start.toMSecsSinceEpoch() : report.madeMs;
    report.temperatureC = options.temperatureC;
    // An absent reading leaves the stored number unset, so it cannot come back as 0 ohm.
    if (figures.r60At40.known()) {
        report.r60At40Ohm = figures.r60At40.ohm;
        report.r60At40AboveRange = figures.r60At40.state == Reading::AboveRange;
    }
    report.pi = figures.pi;
    if (store.saveReport(report))
        return true;
    if (error)
        *error = store.errorString();
    return false;
}

QVector<TrendEntry> ReportTrend::earlier(SessionStore &store, qint64 sessionId, const InsulationTest &test,
                                         const QString &asset)
{
    QVector<TrendEntry> trend;
    const QString name = asset.trimmed();
    if (name.isEmpty())
        return trend;
    // A test without a start sets no time limit: the largest qint64 lets any stored time count as
    // earlier.
    const qint64 before = test.start.isValid() ? test.start.toMSecsSinceEpoch()
                                               : std::numeric_limits<qint64>::max();
    for (const SessionReport &r : store.reports(name, before, sessionId)) {
        TrendEntry e;
        e.date = QDateTime::fromMSecsSinceEpoch(r.testedMs);
        if (r.r60At40Ohm) {
            e.r60At40.state = r.r60At40AboveRange ? Reading::AboveRange : Reading::Value;
            e.r60At40.ohm = *r.r60At40Ohm;
        }
        e.pi = r.pi;
        trend.append(e);
    }
    return trend;
}
