#pragma once

#include "SessionInfo.h"
#include "SessionReport.h"
#include "StoredFrame.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVector>

class StoreWriter;

// The embedded store of sessions and their frames (one SQLite file, WAL journal).
// A session is one connection of the link; a reconnection after a lost instrument
// continues it. Frames are handed over in arrival order and written by the store's own
// thread in one transaction every FlushIntervalMs and at close, so appendFrame never
// waits for the disk. A store that cannot write reports failed() and keeps the frames
// for the next try; the caller keeps working either way.
//
// Use from one thread (the one that opened it).
class SessionStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int FlushIntervalMs = 100;

    explicit SessionStore(QObject *parent = nullptr);
    // Ends the current session and writes what is pending.
    ~SessionStore() override;

    // $XDG_DATA_HOME/orvanta/orvanta.sqlite (GenericDataLocation).
    static QString defaultPath();

    // Creates the file and its folder when missing and brings an older layout up to date.
    // An empty path means defaultPath().
    bool open(const QString &path = QString());
    void close();
    bool isOpen() const;
    QString path() const;
    // Why the last open or operation failed.
    QString errorString() const;
    // Lets the file grow to about this many bytes, then writes fail as on a full disk.
    // Takes effect at the next open; 0 (the default) is no limit.
    void setSizeLimit(qint64 bytes);

    // Sessions. beginSession ends the current one first; -1 when the store cannot write.
    qint64 beginSession(const QString &devicePath, const QString &serial);
    // Makes an earlier session current again (after a lost instrument came back); its
    // frames go on from where they stopped.
    bool continueSession(qint64 id);
    void endSession();
    qint64 currentSession() const { return m_session; }
    // The instrument of the current session went away / came back.
    void recordLinkLost(qint64 ms);
    void recordLinkReturned(qint64 ms);

    // One good frame, header to checksum, with its reception time (ms since the epoch).
    // Returns its sequence number in the current session, 0 without one.
    qint64 appendFrame(const QByteArray &frame, qint64 receivedMs);
    // The frame became a table row.
    void markRow(qint64 seq);
    // Writes what is pending now; false when the store cannot write.
    bool flush();
    qint64 pendingFrames() const;
    // Frames let go because the store could not write for a long time.
    qint64 droppedFrames() const;
    bool isFailing() const { return m_failing; }

    // Whether a frame appended here can be read back yet. Frames this store did not
    // append (an earlier run's) count as written.
    enum class FrameState { Waiting, Written, Lost };
    FrameState frameState(qint64 sessionId, qint64 seq) const;
    // Frames already written, read without writing what is pending first (a store that
    // cannot write does not hold the reader up): seq in [firstSeq, lastSeq], or the listed
    // seq numbers; in seq order, absent ones left out.
    QVector<StoredFrame> writtenFrames(qint64 sessionId, qint64 firstSeq, qint64 lastSeq);
    QVector<StoredFrame> writtenFrames(qint64 sessionId, const QVector<qint64> &seqs);

    // Reading back (what is pending is written first).
    QVector<SessionInfo> sessions();
    SessionInfo session(qint64 id);
    // The newest session, -1 when there is none.
    qint64 lastSessionId();
    QVector<StoredFrame> frames(qint64 sessionId);
    // The frames with seq in [firstSeq, lastSeq], at most limit of them (all for a negative
    // limit), in seq order: the way to read a long session a chunk at a time.
    QVector<StoredFrame> frames(qint64 sessionId, qint64 firstSeq, qint64 lastSeq, int limit = -1);
    bool setNote(qint64 id, const QString &note);
    // Refuses the current session.
    bool deleteSession(qint64 id);
    // What a report said about a session; a newer report of the session replaces it.
    bool saveReport(const SessionReport &report);
    // The reports of other sessions of the asset whose test started before beforeMs, oldest first.
    QVector<SessionReport> reports(const QString &asset, qint64 beforeMs, qint64 exceptSession);
    // PRAGMA integrity_check gives "ok".
    bool checkIntegrity();

Q_SIGNALS:
    // Writing failed (disk full, read-only, locked): once, until it works again.
    void failed(const QString &message);
    void recovered();
    // Frames firstSeq..lastSeq of the session are on disk; frameState says so from now on.
    void framesWritten(qint64 sessionId, qint64 firstSeq, qint64 lastSeq);
    // A session is about to be deleted: the last moment its frames can be read.
    void sessionAboutToBeDeleted(qint64 sessionId);

private:
    // What this store appended to a session and what of it is on disk: runs of written
    // seq numbers, more than one only where frames were let go.
    struct Written
    {
        qint64 firstAppended = 0;
        QVector<QPair<qint64, qint64>> runs;
    };
    void noteWritten(qint64 sessionId, qint64 firstSeq, qint64 lastSeq);

    template<class F>
    void onWorker(F &&f);

    QThread m_thread;
    StoreWriter *m_writer = nullptr;
    QString m_path;
    QString m_error;
    qint64 m_sizeLimit = 0;
    qint64 m_session = -1;
    qint64 m_nextSeq = 1;
    bool m_failing = false;
    QHash<qint64, Written> m_written;
};
