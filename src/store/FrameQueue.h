#pragma once

#include "StoredFrame.h"

#include <QMutex>
#include <QPair>
#include <QVector>

// The frames waiting for the store's thread, and the row marks of frames no longer
// waiting: filled from any thread without touching the file, taken a batch at a time,
// and a batch that could not be written put back ahead of what came meanwhile. Bounded
// for a store that cannot write: past MaxQueued the oldest frames go, counted.
class FrameQueue
{
public:
    struct Pending
    {
        qint64 session = -1;
        StoredFrame frame;
    };
    // A frame, by session and seq, that became a row after it was taken.
    using RowMark = QPair<qint64, qint64>;
    struct Batch
    {
        QVector<Pending> frames;
        QVector<RowMark> marks;
        bool isEmpty() const { return frames.isEmpty() && marks.isEmpty(); }
    };

    static constexpr int MaxQueued = 500000;

    void enqueue(qint64 session, StoredFrame frame);
    // The frame is flagged if still waiting, else marked for the next batch.
    void markRow(qint64 session, qint64 seq);
    qint64 size() const;
    qint64 dropped() const;

    Batch take();
    void putBack(Batch batch);
    // A session deleted: its waiting frames would fail their insert for ever.
    void removeSession(qint64 session);

private:
    mutable QMutex m_mutex;
    QVector<Pending> m_frames;
    QVector<RowMark> m_marks;
    qint64 m_dropped = 0;
};
