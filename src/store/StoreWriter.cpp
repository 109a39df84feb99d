/*
 * Moves frames from an in-memory queue into a SQLite file and answers queries about the sessions
 * kept there. Other threads only touch m_queue; a timer started by open() calls writePending(),
 * which takes a batch, writes it and announces the committed runs, or puts the batch back for
 * another try. open() must succeed before the database is used, and shutdown() undoes it in the
 * reverse order. Calls that continue, end or delete a session flush the queue first, so they act
 * on the frames handed over so far. m_failing remembers whether the store is in trouble, so
 * listeners hear of changes and not of repeated failures.
 */
#include "StoreWriter.h"

#include "FrameBatchWriter.h"
#include "StoreReader.h"
#include "StoreSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <utility>
#include <limits>

namespace {

// Falls back to Qt's combined text when the driver gave none, so the message is not blank in that
// case.
QString sqlError(const QSqlError &e)
{
    // The driver's text alone ("database or disk is full"); the rest is noise to a user.
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.trimmed();
}

} // namespace

StoreWriter::StoreWriter(QObject *parent) : QObject(parent)
{
    // Qt keeps connections in one registry by name for the whole process. The object's address in
    // hex keeps two live writers from taking each other's connection.
    m_connection = QStringLiteral("orvanta-store-%1").arg(quintptr(this), 0, 16);
}

StoreWriter::~StoreWriter()
{
    // Harmless after an explicit shutdown(): by then the timer is null and m_db is invalid, so
    // nothing is done twice.
    shutdown();
}

// The frame is only queued here; it reaches the file with a later writePending().
void StoreWriter::enqueue(qint64 session, StoredFrame frame)
{
    m_queue.enqueue(session, std::move(frame));
}

void StoreWriter::enqueueRowMark(qint64 session, qint64 seq)
{
    m_queue.markRow(session, seq);
}

qint64 StoreWriter::queuedFrames() const
{
    return m_queue.size();
}

qint64 StoreWriter::droppedFrames() const
{
    return m_queue.dropped();
}

// For statements without bound values. A null error means the caller does not need the reason, as
// with the page limit in open(). The failure is not passed to noteResult().
bool StoreWriter::exec(const QString &sql, QString *error)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = sqlError(q.lastError());
    return false;
}

bool StoreWriter::open(const QString &path, qint64 sizeLimit, int flushIntervalMs, QString *error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = tr("the folder %1 cannot be created").arg(info.absolutePath());
        return false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    // Another program writing at the same moment only delays us a little.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=500"));
    if (!m_db.open()) {
        *error = sqlError(m_db.lastError());
        shutdown();
        return false;
    }
    QSqlQuery q(m_db);
    // WAL: a killed process leaves every committed transaction and a sound file;
    // NORMAL syncs at checkpoints only, which is what keeps a frame cheap.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next()
        || q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        *error = q.lastError().isValid() ? sqlError(q.lastError())
                                         : tr("the store cannot keep a write-ahead log");
        shutdown();
        return false;
    }
    q.finish();
    // SQLite's foreign key setting belongs to the connection and is not stored in the file, so it
    // is set at each open. The cascading deletes in removeSession() depend on it.
    if (!exec(QStringLiteral("PRAGMA synchronous=NORMAL"), error)
        || !exec(QStringLiteral("PRAGMA foreign_keys=ON"), error) || !StoreSchema::migrate(m_db, error)) {
        shutdown();
        return false;
    }
    // Zero or a negative limit means no limit set here.
    if (sizeLimit > 0) {
        QSqlQuery size(m_db);
        if (size.exec(QStringLiteral("PRAGMA page_size")) && size.next()) {
            // SQLite counts the limit in pages: 1073741824 bytes with pages of 4096 give 262144.
            // The inner qMax keeps the divisor above zero, the outer one asks for at least one
            // page. A write that needs more pages fails as a full disk would, and its batch stays
            // queued.
            const qint64 pages = qMax<qint64>(1, sizeLimit / qMax(1, size.value(0).toInt()));
            size.finish();
            exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages), nullptr);
        }
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(flushIntervalMs);
    // The timer lives on the thread that calls open(), so the writes run there too. The first one
    // comes a full interval after the start.
    connect(m_timer, &QTimer::timeout, this, &StoreWriter::writePending);
    m_timer->start();
    return true;
}

// The order matters: the timer stops first so no tick meets a closing connection, then the
// reader's statements go, then the last frames are written while the file is still open.
void StoreWriter::shutdown()
{
    if (m_timer) {
        delete m_timer;
        m_timer = nullptr;
    }
    // Its statement must go before the connection can close.
    m_reader.reset();
    if (m_db.isValid()) {
        if (m_db.isOpen()) {
            // Writes what came in since the last tick; this can still emit written(), failed() or
            // recovered().
            writePending();
            m_db.close();
        }
        // Qt wants no handle left on a connection when its name is removed, so the member is
        // replaced by an empty one first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// Signals only a change of state. Results fail, fail, fail, ok emit failed() once, with the first
// message, and recovered() once.
void StoreWriter::noteResult(bool ok, const QString &message)
{
    if (ok && m_failing) {
        m_failing = false;
        Q_EMIT recovered();
    } else if (!ok && !m_failing) {
        m_failing = true;
        Q_EMIT failed(message);
    }
}

// Writes one batch from the queue. False means the store is closed or failing; with the store
// closed, the queue is left untouched.
bool StoreWriter::writePending()
{
    if (!m_db.isOpen())
        return false;
    FrameQueue::Batch batch = m_queue.take();
    // Having nothing to write proves nothing about the store, so an earlier failure still stands.
    if (batch.isEmpty())
        return !m_failing;
    QSqlError failure;
    const bool ok = FrameBatchWriter::write(m_db, batch, &failure);
    if (ok) {
        // Frames 5, 6, 7 and 9 of session 2 are announced as 5 to 7 and 9 to 9, so a listener
        // never hears of seq 8 as written.
        for (const FrameBatchWriter::Run &run : FrameBatchWriter::runs(batch.frames))
            Q_EMIT written(run.session, run.first, run.last);
    } else {
        // Kept for the next tick.
        m_queue.putBack(std::move(batch));
    }
    noteResult(ok, ok ? QString() : sqlError(failure));
    return ok;
}

// Returns the new row's id, or -1 on failure. ended_ms is left NULL, which marks the session as
// still open, and the note takes its default. The result goes to noteResult() both ways, so a
// success here can also end a failing state.
qint64 StoreWriter::insertSession(const QString &devicePath, const QString &serial, qint64 startedMs,
                                  const QString &programVersion, QString *error)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "INSERT INTO session (device_path, serial, started_ms, program_version) VALUES (?, ?, ?, ?)"));
    // A null QString binds as NULL; these columns hold text, if empty.
    q.addBindValue(QString(devicePath.isNull() ? QLatin1String("") : devicePath));
    q.addBindValue(QString(serial.isNull() ? QLatin1String("") : serial));
    q.addBindValue(startedMs);
    q.addBindValue(programVersion);
    const bool ok = q.exec();
    if (!ok)
        *error = sqlError(q.lastError());
    noteResult(ok, ok ? QString() : *error);
    return ok ? q.lastInsertId().toLongLong() : -1;
}

bool StoreWriter::reopenSession(qint64 id, qint64 *lastSeq, QString *error)
{
    // Queued frames of this session must be in the table first, or the MAX(seq) below would miss
    // them and the caller could number new frames over old ones.
    writePending();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE session SET ended_ms = NULL WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        *error = sqlError(q.lastError());
        return false;
    }
    // SQLite counts the rows the WHERE clause matched, even if ended_ms was NULL already, so
    // anything but 1 means the id is unknown.
    if (q.numRowsAffected() != 1) {
        *error = tr("There is no session %1.").arg(id);
        return false;
    }
    // MAX over no frames gives one row holding NULL, which reads as 0: an empty session continues
    // from the start.
    QSqlQuery last(m_db);
    last.prepare(QStringLiteral("SELECT MAX(seq) FROM frame WHERE session_id = ?"));
    last.addBindValue(id);
    *lastSeq = last.exec() && last.next() ? last.value(0).toLongLong() : 0;
    return true;
}

// Flushes first, so that queued frames are tried before the end is recorded. The end time is
// written even if that flush fails; the batch then waits in the queue.
bool StoreWriter::finishSession(qint64 id, qint64 endedMs, QString *error)
{
    writePending();
    return execute(QStringLiteral("UPDATE session SET ended_ms = ? WHERE id = ?"), {endedMs, id}, error);
}

// A gap without returned_ms is an open one. The key is session and lost_ms, so reporting the same
// loss twice leaves one row, open again.
bool StoreWriter::addGap(qint64 session, qint64 lostMs, QString *error)
{
    return execute(QStringLiteral("INSERT OR REPLACE INTO link_gap (session_id, lost_ms) VALUES (?, ?)"),
                   {session, lostMs}, error);
}

// Only open gaps get the time; ones closed earlier keep theirs. Having no open gap is not an
// error.
bool StoreWriter::closeGap(qint64 session, qint64 returnedMs, QString *error)
{
    return execute(QStringLiteral(
                       "UPDATE link_gap SET returned_ms = ? WHERE session_id = ? AND returned_ms IS NULL"),
                   {returnedMs, session}, error);
}

// Values are bound by position, so their order must match the question marks. Success does not
// clear m_failing; only writePending() and insertSession() do that.
bool StoreWriter::execute(const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec()) {
        *error = sqlError(q.lastError());
        noteResult(false, *error);
        return false;
    }
    return true;
}

// Builds the list in three passes: the sessions, then their totals from session_mode, then their
// gaps. A negative onlyId asks for them all. Frames still in the queue are not counted, as nothing
// is flushed here.
QVector<SessionInfo> StoreWriter::sessions(qint64 onlyId, QString *error)
{
    QVector<SessionInfo> list;
    if (!m_db.isOpen())
        return list;
    const QString where = onlyId >= 0 ? QStringLiteral(" WHERE id = %1").arg(onlyId) : QString();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, device_path, serial, started_ms, ended_ms, program_version, note"
                               " FROM session%1 ORDER BY id").arg(where))) {
        *error = sqlError(q.lastError());
        return list;
    }
    // Maps a session id to its index in list, for the two later passes. An index stays right when
    // the vector grows and moves its items.
    QHash<qint64, int> at;
    while (q.next()) {
        SessionInfo s;
        s.id = q.value(0).toLongLong();
        s.devicePath = q.value(1).toString();
        s.serial = q.value(2).toString();
        s.startedMs = q.value(3).toLongLong();
        // -1 stands for a session without an end time.
        s.endedMs = q.value(4).isNull() ? -1 : q.value(4).toLongLong();
        s.programVersion = q.value(5).toString();
        s.note = q.value(6).toString();
        at.insert(s.id, list.size());
        list.append(s);
    }
    const QString whereFrame = onlyId >= 0 ? QStringLiteral(" WHERE session_id = %1").arg(onlyId) : QString();
    QSqlQuery counts(m_db);
    counts.setForwardOnly(true);
    if (counts.exec(QStringLiteral("SELECT session_id, mode, frames, rows, last_ms FROM session_mode%1")
                        .arg(whereFrame))) {
        while (counts.next()) {
            const int i = at.value(counts.value(0).toLongLong(), -1);
            if (i < 0)
                continue;
            SessionInfo &s = list[i];
            // The table has one row per session and mode. Mode 2 with 100 frames and 40 rows and
            // mode 3 with 20 frames and no rows give frameCount 120 and rowsPerMode with only mode
            // 2, at 40.
            s.frameCount += counts.value(2).toLongLong();
            const qint64 rows = counts.value(3).toLongLong();
            if (rows > 0)
                s.rowsPerMode[counts.value(1).toInt()] += rows;
            s.lastFrameMs = qMax(s.lastFrameMs, counts.value(4).toLongLong());
        }
    }
    QSqlQuery gaps(m_db);
    gaps.setForwardOnly(true);
    if (gaps.exec(QStringLiteral("SELECT session_id, lost_ms, returned_ms FROM link_gap%1 ORDER BY session_id, lost_ms")
                      .arg(whereFrame))) {
        while (gaps.next()) {
            const int i = at.value(gaps.value(0).toLongLong(), -1);
            if (i < 0)
                continue;
            SessionInfo::Gap g;
            g.lostMs = gaps.value(1).toLongLong();
            // -1 marks a gap that is still open.
            g.returnedMs = gaps.value(2).isNull() ? -1 : gaps.value(2).toLongLong();
            list[i].gaps.append(g);
        }
    }
    return list;
}

QVector<StoredFrame> StoreWriter::frames(qint64 session, QString *error)
{
    // Seq numbers start at 1, and the limit of -1 takes all of them.
    return frames(session, 1, std::numeric_limits<qint64>::max(), -1, error);
}

QVector<StoredFrame> StoreWriter::frames(qint64 session, qint64 firstSeq, qint64 lastSeq, int limit, QString *error)
{
    QVector<StoredFrame> list;
    if (!m_db.isOpen())
        return list;
    // Made at the first read and shared with framesAt(), so the prepared statements serve later
    // chunks. It borrows m_db's connection, which is why shutdown() drops it before closing.
    if (!m_reader)
        m_reader.reset(new StoreReader(m_db));
    m_reader->frames(session, firstSeq, lastSeq, limit, &list, error);
    return list;
}

QVector<StoredFrame> StoreWriter::framesAt(qint64 session, const QVector<qint64> &seqs, QString *error)
{
    QVector<StoredFrame> list;
    if (!m_db.isOpen() || seqs.isEmpty())
        return list;
    if (!m_reader)
        m_reader.reset(new StoreReader(m_db));
    m_reader->framesAt(session, seqs, &list, error);
    return list;
}

bool StoreWriter::setNote(qint64 id, const QString &note, QString *error)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE session SET note = ? WHERE id = ?"));
    // The note column is NOT NULL and a null QString would bind as NULL, so a cleared note is
    // stored as empty text.
    q.addBindValue(QString(note.isNull() ? QLatin1String("") : note));
    q.addBindValue(id);
    if (!q.exec()) {
        *error = sqlError(q.lastError());
        return false;
    }
    if (q.numRowsAffected() != 1) {
        *error = tr("There is no session %1.").arg(id);
        return false;
    }
    return true;
}

bool StoreWriter::removeSession(qint64 id, QString *error)
{
    // The frames and gaps go with it (ON DELETE CASCADE); frames still queued for it too.
    m_queue.removeSession(id);
    // Runs after the queue has dropped this session's frames, so the flush writes only what other
    // sessions have waiting and brings nothing back for the one being deleted.
    writePending();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM session WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        *error = sqlError(q.lastError());
        return false;
    }
    if (q.numRowsAffected() != 1) {
        *error = tr("There is no session %1.").arg(id);
        return false;
    }
    return true;
}

// SQLite answers with the single row "ok" for a sound file, and otherwise with a list of problems,
// of which the first ends up in result.
bool StoreWriter::integrityCheck(QString *result)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
        *result = sqlError(q.lastError());
        return false;
    }
    *result = q.value(0).toString();
    return *result == QLatin1String("ok");
}

namespace {

// An empty optional becomes a typed null, stored as NULL, so a missing value stays distinct from a
// measured 0. optionalDouble() reads it back the same way.
QVariant optionalValue(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant(QVariant::Double);
}

std::optional<double> optionalDouble(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

bool StoreWriter::saveReport(const SessionReport &report, QString *error)
{
    QSqlQuery q(m_db);
    // Asked first so that an unknown id gets a clear message; the insert alone would fail with
    // SQLite's foreign key text.
    q.prepare(QStringLiteral("SELECT 1 FROM session WHERE id = ?"));
    q.addBindValue(report.sessionId);
    if (!q.exec() || !q.next()) {
        *error = q.lastError().isValid() ? sqlError(q.lastError()) : tr("There is no session %1.").arg(report.sessionId);
        return false;
    }
    // session_id is the primary key, so a second report for a session replaces the first as a
    // whole.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO session_report (session_id, asset, tested_ms, temperature_c,"
                             " r60_40c_ohm, r60_40c_above_range, pi, made_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(report.sessionId);
    q.addBindValue(report.asset);
    q.addBindValue(report.testedMs);
    q.addBindValue(optionalValue(report.temperatureC));
    q.addBindValue(optionalValue(report.r60At40Ohm));
    q.addBindValue(report.r60At40AboveRange ? 1 : 0);
    q.addBindValue(optionalValue(report.pi));
    q.addBindValue(report.madeMs);
    if (!q.exec()) {
        *error = sqlError(q.lastError());
        return false;
    }
    return true;
}

// Gives the asset's earlier reports, oldest first. Both bounds exclude: with beforeMs 1000, a
// report tested at 1000 is left out, and so is exceptSession at any time. The index on (asset,
// tested_ms) serves the filter and the order together.
QVector<SessionReport> StoreWriter::reports(const QString &asset, qint64 beforeMs, qint64 exceptSession,
                                            QString *error)
{
    QVector<SessionReport> list;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT session_id, asset, tested_ms, temperature_c, r60_40c_ohm, r60_40c_above_range,"
                             " pi, made_ms FROM session_report WHERE asset = ? AND tested_ms < ? AND session_id <> ?"
                             " ORDER BY tested_ms"));
    q.addBindValue(asset);
    q.addBindValue(beforeMs);
    q.addBindValue(exceptSession);
    if (!q.exec()) {
        *error = sqlError(q.lastError());
        return list;
    }
    while (q.next()) {
        SessionReport r;
        r.sessionId = q.value(0).toLongLong();
        r.asset = q.value(1).toString();
        r.testedMs = q.value(2).toLongLong();
        r.temperatureC = optionalDouble(q.value(3));
        r.r60At40Ohm = optionalDouble(q.value(4));
        r.r60At40AboveRange = q.value(5).toInt() != 0;
        r.pi = optionalDouble(q.value(6));
        r.madeMs = q.value(7).toLongLong();
        list.append(r);
    }
    return list;
}
