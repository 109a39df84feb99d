#include "FrameQueue.h"

#include <QMutexLocker>

#include <algorithm>

void FrameQueue::enqueue(qint64 session, StoredFrame frame)
{
    QMutexLocker lock(&m_mutex);
    if (m_frames.size() >= MaxQueued) {
        // Only while the file cannot be written: better the newest than none at all.
        m_frames.remove(0, MaxQueued / 10);
        m_dropped += MaxQueued / 10;
    }
    m_frames.append(Pending{session, std::move(frame)});
}

void FrameQueue::markRow(qint64 session, qint64 seq)
{
    QMutexLocker lock(&m_mutex);
    // Almost always the frame just appended, still waiting.
    for (int i = m_frames.size() - 1; i >= 0; --i) {
        Pending &p = m_frames[i];
        if (p.session == session && p.frame.seq == seq) {
            p.frame.row = true;
            return;
        }
        if (p.session == session && p.frame.seq < seq)
            break;
    }
    m_marks.append(qMakePair(session, seq));
}

qint64 FrameQueue::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames.size();
}

qint64 FrameQueue::dropped() const
{
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

FrameQueue::Batch FrameQueue::take()
{
    Batch batch;
    QMutexLocker lock(&m_mutex);
    batch.frames.swap(m_frames);
    batch.marks.swap(m_marks);
    return batch;
}

void FrameQueue::putBack(Batch batch)
{
    // Ahead of what arrived meanwhile: a full disk may be cleared, a lock released.
    QMutexLocker lock(&m_mutex);
    batch.frames.append(m_frames);
    m_frames.swap(batch.frames);
    batch.marks.append(m_marks);
    m_marks.swap(batch.marks);
    if (m_frames.size() > MaxQueued) {
        const int excess = m_frames.size() - MaxQueued;
        m_frames.remove(0, excess);
        m_dropped += excess;
    }
}

void FrameQueue::removeSession(qint64 session)
{
    QMutexLocker lock(&m_mutex);
    m_frames.erase(std::remove_if(m_frames.begin(), m_frames.end(),
                                  [session](const Pending &p) { return p.session == session; }),
                   m_frames.end());
}
