#pragma once

#include "FrameQueue.h"
#include "SessionInfo.h"
#include "SessionReport.h"
#include "StoredFrame.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class QTimer;
class StoreReader;

// The store's own thread: holds the only connection to the file and writes what the
// link hands over in one transaction per tick. Every member runs on that thread except
// the queue functions, which any thread may call.
class StoreWriter : public QObject
{
    Q_OBJECT
public:
    explicit StoreWriter(QObject *parent = nullptr);
    ~StoreWriter() override;

    // Queue side, any thread: cheap, never touches the file.
    void enqueue(qint64 session, StoredFrame frame);
    void enqueueRowMark(qint64 session, qint64 seq);
    qint64 queuedFrames() const;
    qint64 droppedFrames() const;

    // Worker side.
    bool open(const QString &path, qint64 sizeLimit, int flushIntervalMs, QString *error);
    void shutdown();
    bool writePending();
    qint64 insertSession(const QString &devicePath, const QString &serial, qint64 startedMs,
                         const QString &programVersion, QString *error);
    bool reopenSession(qint64 id, qint64 *lastSeq, QString *error);
    bool finishSession(qint64 id, qint64 endedMs, QString *error);
    bool addGap(qint64 session, qint64 lostMs, QString *error);
    bool closeGap(qint64 session, qint64 returnedMs, QString *error);
    QVector<SessionInfo> sessions(qint64 onlyId, QString *error);
    QVector<StoredFrame> frames(qint64 session, QString *error);
    QVector<StoredFrame> frames(qint64 session, qint64 firstSeq, qint64 lastSeq, int limit, QString *error);
    // The frames with these seq numbers (any order, absent ones left out), in seq order.
    QVector<StoredFrame> framesAt(qint64 session, const QVector<qint64> &seqs, QString *error);
    bool setNote(qint64 id, const QString &note, QString *error);
    bool removeSession(qint64 id, QString *error);
    bool saveReport(const SessionReport &report, QString *error);
    QVector<SessionReport> reports(const QString &asset, qint64 beforeMs, qint64 exceptSession, QString *error);
    bool integrityCheck(QString *result);

    // Oldest frames are let go beyond this many waiting for a store that cannot write.
    static constexpr int MaxQueued = FrameQueue::MaxQueued;

Q_SIGNALS:
    void failed(const QString &message);
    void recovered();
    // Frames firstSeq..lastSeq of the session are committed (one signal per unbroken run).
    void written(qint64 session, qint64 firstSeq, qint64 lastSeq);

private:
    bool exec(const QString &sql, QString *error);
    void noteResult(bool ok, const QString &message);
    // One statement with its bound values; a failure is noted as the store's.
    bool execute(const QString &sql, const QVariantList &values, QString *error);

    QString m_connection;
    QSqlDatabase m_db;
    QTimer *m_timer = nullptr;
    // Reads the frames back on this connection, its statement kept between chunks.
    std::unique_ptr<StoreReader> m_reader;
    bool m_failing = false;
    FrameQueue m_queue;
};
