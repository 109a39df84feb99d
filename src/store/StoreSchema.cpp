#include "StoreSchema.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// Never edit a step once it has shipped: files out there were made by it. Add one.
const char *const kStep0[] = {
    // Times are ms since the epoch, UTC.
    "CREATE TABLE session ("
    " id INTEGER PRIMARY KEY,"
    " device_path TEXT NOT NULL,"
    " serial TEXT NOT NULL,"
    " started_ms INTEGER NOT NULL,"
    " ended_ms INTEGER,"
    " program_version TEXT NOT NULL,"
    " note TEXT NOT NULL DEFAULT '')",
    // Clustered on (session, seq): a session's frames are read back in arrival order
    // without an index of their own.
    "CREATE TABLE frame ("
    " session_id INTEGER NOT NULL REFERENCES session(id) ON DELETE CASCADE,"
    " seq INTEGER NOT NULL,"
    " received_ms INTEGER NOT NULL,"
    " type INTEGER NOT NULL,"
    " mode INTEGER NOT NULL,"
    " is_row INTEGER NOT NULL DEFAULT 0,"
    " bytes BLOB NOT NULL,"
    " PRIMARY KEY (session_id, seq)) WITHOUT ROWID",
};

// Version 2: the times a continued session was without its instrument.
const char *const kStep1[] = {
    "CREATE TABLE link_gap ("
    " session_id INTEGER NOT NULL REFERENCES session(id) ON DELETE CASCADE,"
    " lost_ms INTEGER NOT NULL,"
    " returned_ms INTEGER,"
    " PRIMARY KEY (session_id, lost_ms)) WITHOUT ROWID",
};

// Version 3: what the session list shows, kept up to date with every transaction, so the
// list costs the same with a thousand frames or a hundred million.
const char *const kStep2[] = {
    "CREATE TABLE session_mode ("
    " session_id INTEGER NOT NULL REFERENCES session(id) ON DELETE CASCADE,"
    " mode INTEGER NOT NULL,"
    " frames INTEGER NOT NULL,"
    " rows INTEGER NOT NULL,"
    " last_ms INTEGER NOT NULL,"
    " PRIMARY KEY (session_id, mode)) WITHOUT ROWID",
    "INSERT INTO session_mode (session_id, mode, frames, rows, last_ms)"
    " SELECT session_id, mode, COUNT(*), SUM(is_row), MAX(received_ms) FROM frame GROUP BY session_id, mode",
};

// Version 4: what a report said about a session, so later reports of the same asset can
// show its trend. One row per session: the newest report replaces the older one.
const char *const kStep3[] = {
    "CREATE TABLE session_report ("
    " session_id INTEGER PRIMARY KEY REFERENCES session(id) ON DELETE CASCADE,"
    " asset TEXT NOT NULL,"
    " tested_ms INTEGER NOT NULL,"
    " temperature_c REAL,"
    " r60_40c_ohm REAL,"
    " r60_40c_above_range INTEGER NOT NULL DEFAULT 0,"
    " pi REAL,"
    " made_ms INTEGER NOT NULL)",
    "CREATE INDEX session_report_asset ON session_report (asset, tested_ms)",
};

template<size_t N>
QStringList toList(const char *const (&statements)[N])
{
    QStringList list;
    for (const char *s : statements)
        list << QString::fromLatin1(s);
    return list;
}

} // namespace

int StoreSchema::currentVersion()
{
    return 4;
}

QStringList StoreSchema::steps(int from)
{
    switch (from) {
    case 0: return toList(kStep0);
    case 1: return toList(kStep1);
    case 2: return toList(kStep2);
    case 3: return toList(kStep3);
    default: return {};
    }
}

int StoreSchema::version(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool StoreSchema::migrate(QSqlDatabase &db, QString *error)
{
    const int found = version(db);
    if (found < 0) {
        *error = db.lastError().text();
        return false;
    }
    if (found > currentVersion()) {
        *error = QCoreApplication::translate("StoreSchema",
                                             "the store was written by a newer program (layout %1, this one knows %2)")
                     .arg(found)
                     .arg(currentVersion());
        return false;
    }
    for (int v = found; v < currentVersion(); ++v) {
        if (!db.transaction()) {
            *error = db.lastError().text();
            return false;
        }
        QSqlQuery q(db);
        QStringList statements = steps(v);
        statements << QStringLiteral("PRAGMA user_version = %1").arg(v + 1);
        for (const QString &sql : statements) {
            if (!q.exec(sql)) {
                *error = q.lastError().text();
                db.rollback();
                return false;
            }
        }
        if (!db.commit()) {
            *error = db.lastError().text();
            db.rollback();
            return false;
        }
    }
    return true;
}
