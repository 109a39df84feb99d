#include "StoreReader.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace {

QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

StoreReader::StoreReader(const QSqlDatabase &db)
{
    // The QSQLITE driver hands out its connection as a "sqlite3*" in a QVariant.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
}

StoreReader::~StoreReader()
{
    release();
}

void StoreReader::release()
{
    sqlite3_finalize(m_frames);
    m_frames = nullptr;
}

bool StoreReader::frames(qint64 session, qint64 firstSeq, qint64 lastSeq, int limit,
                         QVector<StoredFrame> *out, QString *error)
{
    if (!m_db) {
        *error = QStringLiteral("the store's connection is not a SQLite one");
        return false;
    }
    if (!m_frames
        && sqlite3_prepare_v3(m_db,
                              "SELECT seq, received_ms, type, mode, is_row, bytes FROM frame"
                              " WHERE session_id = ? AND seq BETWEEN ? AND ? ORDER BY seq LIMIT ?",
                              -1, SQLITE_PREPARE_PERSISTENT, &m_frames, nullptr)
               != SQLITE_OK) {
        *error = sqliteError(m_db);
        m_frames = nullptr;
        return false;
    }
    sqlite3_bind_int64(m_frames, 1, session);
    sqlite3_bind_int64(m_frames, 2, firstSeq);
    sqlite3_bind_int64(m_frames, 3, lastSeq);
    sqlite3_bind_int64(m_frames, 4, limit < 0 ? -1 : limit);
    if (limit > 0)
        out->reserve(out->size() + limit);
    int rc;
    while ((rc = sqlite3_step(m_frames)) == SQLITE_ROW) {
        StoredFrame f;
        f.seq = sqlite3_column_int64(m_frames, 0);
        f.receivedMs = sqlite3_column_int64(m_frames, 1);
        f.type = sqlite3_column_int(m_frames, 2);
        f.mode = sqlite3_column_int(m_frames, 3);
        f.row = sqlite3_column_int(m_frames, 4) != 0;
        // The blob's pointer first, then its size, as SQLite asks.
        const char *bytes = static_cast<const char *>(sqlite3_column_blob(m_frames, 5));
        f.bytes = QByteArray(bytes, sqlite3_column_bytes(m_frames, 5));
        out->append(std::move(f));
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        *error = sqliteError(m_db);
    // Reset at once: a statement left open would hold its read snapshot.
    sqlite3_reset(m_frames);
    sqlite3_clear_bindings(m_frames);
    return ok;
}
