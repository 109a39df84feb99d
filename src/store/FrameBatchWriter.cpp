/*
 * Writes a batch in up to three steps inside one transaction: insertFrames() adds the new frames,
 * markRows() flags earlier ones, and both collect counts in a Tally that addTally() then adds to
 * session_mode. The first step that fails stops the rest, fills *error and leads to a rollback, so
 * both tables change together or not at all. runs() is separate and only groups sequence numbers,
 * without touching the database.
 */
#include "FrameBatchWriter.h"

#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// What one batch adds to a session_mode entry: the counts are increments, not totals, while lastMs
// is the latest reception time seen.
struct ModeTally
{
    qint64 frames = 0;
    qint64 rows = 0;
    qint64 lastMs = 0;
};
// By session and mode.
using Tally = QMap<QPair<qint64, int>, ModeTally>;

bool insertFrames(QSqlDatabase &db, const QVector<FrameQueue::Pending> &frames, Tally *tally,
                  QSqlError *error)
{
    QSqlQuery insert(db);
    bool ok = insert.prepare(
        QStringLiteral("INSERT INTO frame (session_id, seq, received_ms, type, mode, is_row, bytes)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; ok && i < frames.size(); ++i) {
        const FrameQueue::Pending &p = frames.at(i);
        insert.bindValue(0, p.session);
        insert.bindValue(1, p.frame.seq);
        insert.bindValue(2, p.frame.receivedMs);
        insert.bindValue(3, p.frame.type);
        insert.bindValue(4, p.frame.mode);
        insert.bindValue(5, int(p.frame.row));
        insert.bindValue(6, p.frame.bytes);
        ok = insert.exec();
        ModeTally &t = (*tally)[qMakePair(p.session, p.frame.mode)];
        t.frames += 1;
        t.rows += p.frame.row ? 1 : 0;
        t.lastMs = qMax(t.lastMs, p.frame.receivedMs);
    }
    if (!ok)
        *error = insert.lastError();
    return ok;
}

// A frame already written that became a row afterwards: counted once, however often it
// is marked.
bool markRows(QSqlDatabase &db, const QVector<FrameQueue::RowMark> &marks, Tally *tally,
              QSqlError *error)
{
    QSqlQuery find(db);
    QSqlQuery update(db);
    bool ok = find.prepare(QStringLiteral("SELECT mode, received_ms FROM frame"
                                          " WHERE session_id = ? AND seq = ? AND is_row = 0")) &&
              update.prepare(
                  QStringLiteral("UPDATE frame SET is_row = 1 WHERE session_id = ? AND seq = ?"));
    for (int i = 0; ok && i < marks.size(); ++i) {
        find.bindValue(0, marks.at(i).first);
        find.bindValue(1, marks.at(i).second);
        ok = find.exec();
        // An error ends the loop through ok; no result means the frame is already a row or is not
        // in the table, so there is nothing to count.
        if (!ok || !find.next())
            continue;
        const int mode = find.value(0).toInt();
        const qint64 ms = find.value(1).toLongLong();
        find.finish();
        update.bindValue(0, marks.at(i).first);
        update.bindValue(1, marks.at(i).second);
        ok = update.exec();
        ModeTally &t = (*tally)[qMakePair(marks.at(i).first, mode)];
        // Only rows grows, because the frame was counted when it was inserted: 1 frame and 0 rows
        // then, 0 frames and 1 row now, add up to 1 and 1.
        t.rows += 1;
        t.lastMs = qMax(t.lastMs, ms);
    }
    if (!ok)
        *error = find.lastError().isValid() ? find.lastError() : update.lastError();
    return ok;
}

bool addTally(QSqlDatabase &db, const Tally &tally, QSqlError *error)
{
    // Adds to an existing entry or creates it; the conflict clause needs a unique key on
    // session_id and mode.
    QSqlQuery sum(db);
    bool ok = sum.prepare(QStringLiteral(
        "INSERT INTO session_mode (session_id, mode, frames, rows, last_ms) VALUES (?, ?, ?, ?, ?)"
        " ON CONFLICT (session_id, mode) DO UPDATE SET frames = frames + excluded.frames,"
        " rows = rows + excluded.rows, last_ms = MAX(last_ms, excluded.last_ms)"));
    for (auto it = tally.cbegin(); ok && it != tally.cend(); ++it) {
        sum.bindValue(0, it.key().first);
        sum.bindValue(1, it.key().second);
        sum.bindValue(2, it.value().frames);
        sum.bindValue(3, it.value().rows);
        sum.bindValue(4, it.value().lastMs);
        ok = sum.exec();
    }
    if (!ok)
        *error = sum.lastError();
    return ok;
}

} // namespace

bool FrameBatchWriter::write(QSqlDatabase &db, const FrameQueue::Batch &batch, QSqlError *error)
{
    if (!db.transaction()) {
        *error = db.lastError();
        return false;
    }
    Tally tally;
    // Frames go first so that a mark for a frame of this same batch finds it, and the tally last
    // because both steps fill it.
    bool ok = (batch.frames.isEmpty() || insertFrames(db, batch.frames, &tally, error)) &&
              (batch.marks.isEmpty() || markRows(db, batch.marks, &tally, error)) &&
              (tally.isEmpty() || addTally(db, tally, error));
    if (ok && !db.commit()) {
        ok = false;
        *error = db.lastError();
    }
    if (!ok)
        db.rollback();
    return ok;
}

QVector<FrameBatchWriter::Run> FrameBatchWriter::runs(const QVector<FrameQueue::Pending> &frames)
{
    QVector<Run> list;
    for (const FrameQueue::Pending &p : frames) {
        // Only the direct successor in the same session extends a run: 5, 6, 7, 9 gives 5..7 and
        // 9..9. Nothing is sorted here, so the input order matters.
        if (!list.isEmpty() && list.last().session == p.session &&
            p.frame.seq == list.last().last + 1)
            list.last().last = p.frame.seq;
        else
            list.append(Run{p.session, p.frame.seq, p.frame.seq});
    }
    return list;
}
