/*
 * Two SELECTs run directly on SQLite's C interface, one for a range of frames and one for single
 * numbers, and their rows are copied into StoredFrame values. The connection is either borrowed
 * from a QSqlDatabase or opened here and owned. Each statement is prepared on first use and kept
 * until release(), which must come before the connection is closed, by whoever owns it.
 */
#include "StoreReader.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Copied at once, because SQLite may overwrite the message on the next call on the connection.
QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

StoreReader::StoreReader(const QSqlDatabase &db)
{
    // The QSQLITE driver hands out its connection as a "sqlite3*" in a QVariant.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is checked before the cast, since another driver's handle would be a pointer
    // of a different kind.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
}

StoreReader::StoreReader(const QString &path)
{
    sqlite3 *db = nullptr;
    // No mutex of SQLite's own: the connection is never used by two threads at once.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a handle that must be closed; closing null does
        // nothing.
        sqlite3_close(db);
        return;
    }
    // A checkpoint of the writer may hold a reader up for a moment.
    sqlite3_busy_timeout(db, 5000);
    m_db = db;
    m_owned = true;
}

StoreReader::~StoreReader()
{
    // sqlite3_close() refuses to close a connection that still has statements.
    release();
    if (m_owned)
        sqlite3_close(m_db);
}

void StoreReader::release()
{
    // Finalizing null is harmless, and nulling the pointers lets prepare() make the statements
    // again.
    sqlite3_finalize(m_frames);
    m_frames = nullptr;
    sqlite3_finalize(m_frameAt);
    m_frameAt = nullptr;
}

bool StoreReader::prepare(sqlite3_stmt **statement, const char *sql, QString *error)
{
    if (*statement)
        return true;
    if (!m_db) {
        *error = QStringLiteral("the store's connection is not a SQLite one");
        return false;
    }
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
        *error = sqliteError(m_db);
        *statement = nullptr;
        return false;
    }
    return true;
}

// The column numbers follow the SELECT lists in frames() and framesAt(), so the three must change
// together.
StoredFrame StoreReader::frameOf(sqlite3_stmt *statement)
{
    StoredFrame f;
    f.seq = sqlite3_column_int64(statement, 0);
    f.receivedMs = sqlite3_column_int64(statement, 1);
    f.type = sqlite3_column_int(statement, 2);
    f.mode = sqlite3_column_int(statement, 3);
    f.row = sqlite3_column_int(statement, 4) != 0;
    // The blob's pointer first, then its size, as SQLite asks.
    const char *bytes = static_cast<const char *>(sqlite3_column_blob(statement, 5));
    // This copies the blob, whose memory SQLite keeps valid only until the next step or reset.
    f.bytes = QByteArray(bytes, sqlite3_column_bytes(statement, 5));
    return f;
}

bool StoreReader::frames(qint64 session, qint64 firstSeq, qint64 lastSeq, int limit,
                         QVector<StoredFrame> *out, QString *error)
{
    if (!prepare(&m_frames,
                 "SELECT seq, received_ms, type, mode, is_row, bytes FROM frame"
                 " WHERE session_id = ? AND seq BETWEEN ? AND ? ORDER BY seq LIMIT ?",
                 error))
        return false;
    sqlite3_bind_int64(m_frames, 1, session);
    sqlite3_bind_int64(m_frames, 2, firstSeq);
    sqlite3_bind_int64(m_frames, 3, lastSeq);
    // SQLite reads a negative LIMIT as no limit, while 0 returns no rows.
    sqlite3_bind_int64(m_frames, 4, limit < 0 ? -1 : limit);
    if (limit > 0)
        out->reserve(out->size() + limit);
    int rc;
    while ((rc = sqlite3_step(m_frames)) == SQLITE_ROW)
        out->append(frameOf(m_frames));
    // Rows read before an error stay in out, so the caller has to check the result and not the
    // list.
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        *error = sqliteError(m_db);
    // Reset at once: a statement left open would hold its read snapshot.
    sqlite3_reset(m_frames);
    sqlite3_clear_bindings(m_frames);
    return ok;
}

bool StoreReader::framesAt(qint64 session, const QVector<qint64> &seqs, QVector<StoredFrame> *out,
                           QString *error)
{
    if (!prepare(&m_frameAt,
                 "SELECT seq, received_ms, type, mode, is_row, bytes FROM frame"
                 " WHERE session_id = ? AND seq = ?",
                 error))
        return false;
    // Sorting and removing duplicates turns 7, 3, 7 into 3, 7, so rows come out in seq order, once
    // each.
    QVector<qint64> wanted = seqs;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    out->reserve(out->size() + wanted.size());
    // Bound once for the whole loop, as a reset keeps bindings.
    sqlite3_bind_int64(m_frameAt, 1, session);
    bool ok = true;
    // One kept statement stepped per number: no statement text to build and parse per page.
    for (const qint64 seq : wanted) {
        sqlite3_bind_int64(m_frameAt, 2, seq);
        const int rc = sqlite3_step(m_frameAt);
        // A number without a row ends in SQLITE_DONE and is passed over without an error.
        if (rc == SQLITE_ROW) {
            out->append(frameOf(m_frameAt));
        } else if (rc != SQLITE_DONE) {
            *error = sqliteError(m_db);
            ok = false;
        }
        // A statement that has been stepped must be reset before the next number can be bound.
        sqlite3_reset(m_frameAt);
        if (!ok)
            break;
    }
    sqlite3_clear_bindings(m_frameAt);
    return ok;
}
