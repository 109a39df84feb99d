/*
 * Work goes to a StoreWriter living on m_thread. Frames and row marks are queued by direct calls,
 * while reads and session changes run through onWorker(), which waits for their results. The
 * writer reports written ranges by signal; noteWritten() collects them in m_written, and
 * frameState() answers from there without a query. m_writer is null unless the store is open, so
 * operations test it first. m_error keeps the newest failure until another replaces it or open()
 * clears it, so it says nothing about whether the latest call succeeded.
 */
#include "SessionStore.h"

#include "StoreWriter.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>

#ifndef ORVANTA_VERSION
#define ORVANTA_VERSION "unknown"
#endif

SessionStore::SessionStore(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<StoredFrame>();
    m_thread.setObjectName(QStringLiteral("store"));
}

SessionStore::~SessionStore()
{
    // Destroying a QThread that still runs aborts the program, so the thread has to be stopped
    // before the members go.
    close();
}

QString SessionStore::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("orvanta/orvanta.sqlite"));
}

// Blocks until the function has run on the writer's thread, which is why callers can capture
// locals by reference. It must not be called from that thread, nor after its event loop has
// stopped: either way the wait would never end.
template<class F>
void SessionStore::onWorker(F &&f)
{
    QMetaObject::invokeMethod(m_writer, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

bool SessionStore::open(const QString &path)
{
    close();
    m_path = path.isEmpty() ? defaultPath() : path;
    m_error.clear();
    m_failing = false;
    m_writer = new StoreWriter;
    m_writer->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    // With this as the context, signals emitted on the worker are queued to the store's thread, so
    // m_failing, m_error and m_written need no lock.
    connect(m_writer, &StoreWriter::failed, this, [this](const QString &message) {
        m_failing = true;
        m_error = message;
        Q_EMIT failed(message);
    });
    // Being queued, the news can trail the disk: just after flush() a frame may still count as
    // Waiting until the event loop has run.
    connect(m_writer, &StoreWriter::written, this, &SessionStore::noteWritten);
    connect(m_writer, &StoreWriter::recovered, this, [this] {
        m_failing = false;
        Q_EMIT recovered();
    });
    m_thread.start();
    bool ok = false;
    QString error;
    const qint64 limit = m_sizeLimit;
    const QString file = m_path;
    onWorker([&] { ok = m_writer->open(file, limit, FlushIntervalMs, &error); });
    if (!ok) {
        m_error = tr("The store %1 cannot be opened: %2").arg(QDir::toNativeSeparators(m_path), error);
        // Stops the thread already started and makes isOpen() false again. No session is current
        // at this point, so the endSession() inside returns early and leaves the message in
        // m_error alone.
        close();
    }
    return ok;
}

void SessionStore::close()
{
    if (!m_writer)
        return;
    // The order matters: finishing the session and shutting the writer down both need the worker's
    // event loop, so quit() comes after them.
    endSession();
    onWorker([this] { m_writer->shutdown(); });
    m_thread.quit();
    m_thread.wait();
    // Deleted by the thread's finished(); what is left of its queued signals goes with it.
    m_writer = nullptr;
}

bool SessionStore::isOpen() const
{
    return m_writer != nullptr;
}

QString SessionStore::path() const
{
    return m_path;
}

QString SessionStore::errorString() const
{
    return m_error;
}

void SessionStore::setSizeLimit(qint64 bytes)
{
    m_sizeLimit = bytes;
}

qint64 SessionStore::beginSession(const QString &devicePath, const QString &serial)
{
    endSession();
    if (!m_writer)
        return -1;
    qint64 id = -1;
    QString error;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString version = QStringLiteral(ORVANTA_VERSION);
    onWorker([&] { id = m_writer->insertSession(devicePath, serial, now, version, &error); });
    // The earlier session has already been ended, so after a failure none is current and
    // appendFrame() returns 0.
    if (id < 0) {
        m_error = error;
        return -1;
    }
    m_session = id;
    m_nextSeq = 1;
    return id;
}

bool SessionStore::continueSession(qint64 id)
{
    // The current session needs no work. An id of -1 also matches when no session is current, and
    // that has to count as a failure.
    if (id == m_session)
        return m_session >= 0;
    endSession();
    if (!m_writer)
        return false;
    bool ok = false;
    QString error;
    qint64 last = 0;
    onWorker([&] { ok = m_writer->reopenSession(id, &last, &error); });
    if (!ok) {
        m_error = error;
        return false;
    }
    m_session = id;
    // If the writer reports 120 as the last number, the next frame gets 121. Starting from 1 again
    // would reuse numbers within the session.
    m_nextSeq = last + 1;
    return true;
}

void SessionStore::endSession()
{
    if (m_session < 0 || !m_writer)
        return;
    const qint64 id = m_session;
    // Given up before the worker is asked, so no session is current afterwards even if finishing
    // it fails.
    m_session = -1;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QString error;
    bool ok = true;
    onWorker([&] { ok = m_writer->finishSession(id, now, &error); });
    if (!ok)
        m_error = error;
}

void SessionStore::recordLinkLost(qint64 ms)
{
    if (m_session < 0 || !m_writer)
        return;
    QString error;
    const qint64 id = m_session;
    onWorker([&] { m_writer->addGap(id, ms, &error); });
}

void SessionStore::recordLinkReturned(qint64 ms)
{
    if (m_session < 0 || !m_writer)
        return;
    QString error;
    const qint64 id = m_session;
    onWorker([&] { m_writer->closeGap(id, ms, &error); });
}

qint64 SessionStore::appendFrame(const QByteArray &frame, qint64 receivedMs)
{
    if (m_session < 0 || !m_writer)
        return 0;
    StoredFrame f;
    // Numbers are given out here rather than by the writer, so the caller can refer to a frame
    // before it is on disk.
    f.seq = m_nextSeq++;
    f.receivedMs = receivedMs;
    f.type = StoredFrame::typeOf(frame);
    f.mode = StoredFrame::modeOf(frame);
    f.bytes = frame;
    Written &w = m_written[m_session];
    // Numbers start at 1, so 0 means not set yet. For a session continued at 121 this becomes 121,
    // and frameState() takes 1 to 120 as written earlier.
    if (w.firstAppended == 0)
        w.firstAppended = f.seq;
    m_writer->enqueue(m_session, std::move(f));
    // f has been moved from, so its number is worked out from the counter.
    return m_nextSeq - 1;
}

void SessionStore::noteWritten(qint64 sessionId, qint64 firstSeq, qint64 lastSeq)
{
    Written &w = m_written[sessionId];
    if (w.firstAppended == 0)
        w.firstAppended = firstSeq;
    // Adjoining ranges are merged: after 1..50, a report of 51..80 gives one run 1..80, while
    // 61..80 starts a second run and leaves 51..60 as a hole.
    if (!w.runs.isEmpty() && w.runs.last().second + 1 == firstSeq)
        w.runs.last().second = lastSeq;
    else
        w.runs.append(qMakePair(firstSeq, lastSeq));
    Q_EMIT framesWritten(sessionId, firstSeq, lastSeq);
}

SessionStore::FrameState SessionStore::frameState(qint64 sessionId, qint64 seq) const
{
    const auto it = m_written.constFind(sessionId);
    if (it == m_written.constEnd() || seq < it->firstAppended)
        return FrameState::Written;
    const QVector<QPair<qint64, qint64>> &runs = it->runs;
    if (runs.isEmpty() || seq > runs.last().second)
        return FrameState::Waiting;
    // Frames are written in order: one skipped by a later run was let go.
    auto run = std::lower_bound(runs.cbegin(), runs.cend(), seq,
                                [](const QPair<qint64, qint64> &r, qint64 s) { return r.second < s; });
    // The search gives the first run ending at or after seq. With runs 1..50 and 61..80, seq 70 is
    // inside the second and Written, while 55 finds the same run starting beyond it and is Lost. A
    // seq of 90 was already answered as Waiting.
    return run != runs.cend() && run->first <= seq ? FrameState::Written : FrameState::Lost;
}

QVector<StoredFrame> SessionStore::writtenFrames(qint64 sessionId, qint64 firstSeq, qint64 lastSeq)
{
    QVector<StoredFrame> list;
    if (!m_writer)
        return list;
    QString error;
    onWorker([&] { list = m_writer->frames(sessionId, firstSeq, lastSeq, -1, &error); });
    // An empty list can mean a closed store, a failed read or no such frames; only the failed read
    // changes m_error.
    if (!error.isEmpty())
        m_error = error;
    return list;
}

QVector<StoredFrame> SessionStore::writtenFrames(qint64 sessionId, const QVector<qint64> &seqs)
{
    QVector<StoredFrame> list;
    if (!m_writer)
        return list;
    QString error;
    onWorker([&] { list = m_writer->framesAt(sessionId, seqs, &error); });
    if (!error.isEmpty())
        m_error = error;
    return list;
}

void SessionStore::markRow(qint64 seq)
{
    // The mark goes to whichever session is current, so seq must be a number from that session.
    if (m_session >= 0 && m_writer && seq > 0)
        m_writer->enqueueRowMark(m_session, seq);
}

bool SessionStore::flush()
{
    if (!m_writer)
        return false;
    bool ok = false;
    onWorker([&] { ok = m_writer->writePending(); });
    return ok;
}

qint64 SessionStore::pendingFrames() const
{
    // Asked directly instead of through onWorker(), so the call does not line up behind other work
    // on the worker.
    return m_writer ? m_writer->queuedFrames() : 0;
}

qint64 SessionStore::droppedFrames() const
{
    return m_writer ? m_writer->droppedFrames() : 0;
}

QVector<SessionInfo> SessionStore::sessions()
{
    QVector<SessionInfo> list;
    if (!m_writer)
        return list;
    QString error;
    onWorker([&] {
        // Writing and reading share one call, so frames queued so far are included if they can be
        // written. The result is not checked: a store that cannot write can still list what it
        // holds.
        m_writer->writePending();
        list = m_writer->sessions(-1, &error);
    });
    if (!error.isEmpty())
        m_error = error;
    return list;
}

SessionInfo SessionStore::session(qint64 id)
{
    // The writer takes -1 as a request for all sessions, so passing it on would return the first
    // of them as if it were the wanted one.
    if (!m_writer || id < 0)
        return SessionInfo();
    QVector<SessionInfo> list;
    QString error;
    onWorker([&] {
        m_writer->writePending();
        list = m_writer->sessions(id, &error);
    });
    if (list.isEmpty()) {
        m_error = error.isEmpty() ? tr("There is no session %1.").arg(id) : error;
        return SessionInfo();
    }
    return list.constFirst();
}

qint64 SessionStore::lastSessionId()
{
    const QVector<SessionInfo> list = sessions();
    // Depends on the writer listing the newest session last.
    return list.isEmpty() ? -1 : list.constLast().id;
}

QVector<StoredFrame> SessionStore::frames(qint64 sessionId)
{
    QVector<StoredFrame> list;
    if (!m_writer)
        return list;
    QString error;
    onWorker([&] {
        m_writer->writePending();
        list = m_writer->frames(sessionId, &error);
    });
    if (!error.isEmpty())
        m_error = error;
    return list;
}

QVector<StoredFrame> SessionStore::frames(qint64 sessionId, qint64 firstSeq, qint64 lastSeq, int limit)
{
    QVector<StoredFrame> list;
    if (!m_writer)
        return list;
    QString error;
    onWorker([&] {
        m_writer->writePending();
        list = m_writer->frames(sessionId, firstSeq, lastSeq, limit, &error);
    });
    if (!error.isEmpty())
        m_error = error;
    return list;
}

bool SessionStore::setNote(qint64 id, const QString &note)
{
    if (!m_writer)
        return false;
    bool ok = false;
    QString error;
    onWorker([&] { ok = m_writer->setNote(id, note, &error); });
    if (!ok)
        m_error = error;
    return ok;
}

bool SessionStore::saveReport(const SessionReport &report)
{
    if (!m_writer)
        return false;
    bool ok = false;
    QString error;
    onWorker([&] {
        m_writer->writePending();
        ok = m_writer->saveReport(report, &error);
    });
    if (!ok)
        m_error = error;
    return ok;
}

QVector<SessionReport> SessionStore::reports(const QString &asset, qint64 beforeMs, qint64 exceptSession)
{
    QVector<SessionReport> list;
    if (!m_writer)
        return list;
    QString error;
    onWorker([&] { list = m_writer->reports(asset, beforeMs, exceptSession, &error); });
    if (!error.isEmpty())
        m_error = error;
    return list;
}

bool SessionStore::deleteSession(qint64 id)
{
    if (!m_writer)
        return false;
    if (id == m_session) {
        m_error = tr("The session being recorded cannot be deleted.");
        return false;
    }
    // Directly connected receivers run to their end before the removal starts, so they can still
    // read the frames through this store. The signal is sent even if the removal then fails.
    Q_EMIT sessionAboutToBeDeleted(id);
    bool ok = false;
    QString error;
    onWorker([&] { ok = m_writer->removeSession(id, &error); });
    if (!ok)
        m_error = error;
    return ok;
}

bool SessionStore::checkIntegrity()
{
    if (!m_writer)
        return false;
    bool ok = false;
    QString result;
    onWorker([&] { ok = m_writer->integrityCheck(&result); });
    if (!ok)
        m_error = result;
    return ok;
}
