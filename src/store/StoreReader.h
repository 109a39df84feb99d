#pragma once

#include "StoredFrame.h"

#include <QString>
#include <QVector>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// Reads a session's frames through SQLite's own interface on a connection the Qt driver
// opened: one statement prepared once and kept for every chunk, the columns taken as they
// are, without a QVariant for each value. Used on the connection's thread only; release()
// must come before the connection closes. Made on a file's path, it opens a read-only
// connection of its own, which any one thread at a time may use: with the WAL journal it reads
// beside the store's writer.
class StoreReader
{
public:
    explicit StoreReader(const QSqlDatabase &db);
    explicit StoreReader(const QString &path);
    ~StoreReader();
    StoreReader(const StoreReader &) = delete;
    StoreReader &operator=(const StoreReader &) = delete;

    // The connection is a SQLite one and gave its handle.
    bool isValid() const { return m_db != nullptr; }

    // Appends the frames with seq in [firstSeq, lastSeq], at most limit of them (all for a
    // negative limit), in seq order. False with the reason when SQLite fails.
    bool frames(qint64 session, qint64 firstSeq, qint64 lastSeq, int limit, QVector<StoredFrame> *out,
                QString *error);
    // Appends the frames of the listed seq numbers in seq order, each once, absent ones left out.
    bool framesAt(qint64 session, const QVector<qint64> &seqs, QVector<StoredFrame> *out, QString *error);

    // Lets the statements go; the reader prepares them again if asked once more.
    void release();

private:
    bool prepare(sqlite3_stmt **statement, const char *sql, QString *error);
    // The current row of a frame query, columns as both queries select them.
    static StoredFrame frameOf(sqlite3_stmt *statement);

    sqlite3 *m_db = nullptr;
    bool m_owned = false; // opened here, closed here
    sqlite3_stmt *m_frames = nullptr;
    sqlite3_stmt *m_frameAt = nullptr;
};
