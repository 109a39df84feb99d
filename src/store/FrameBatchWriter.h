#pragma once

#include "FrameQueue.h"

#include <QVector>

class QSqlDatabase;
class QSqlError;

// One batch of the frame queue in one transaction: its frames inserted, the frames written
// earlier that became rows since flagged, and the per-session, per-mode counts the session
// list reads (session_mode) brought up to date. A batch that fails leaves nothing behind.
class FrameBatchWriter
{
public:
    // Seq numbers first..last of a session, unbroken.
    struct Run
    {
        qint64 session;
        qint64 first;
        qint64 last;
    };

    // False with the driver's error; the transaction is then rolled back.
    static bool write(QSqlDatabase &db, const FrameQueue::Batch &batch, QSqlError *error);
    // The frames as unbroken runs, in their order: one for a whole tick in the usual case.
    static QVector<Run> runs(const QVector<FrameQueue::Pending> &frames);
};
