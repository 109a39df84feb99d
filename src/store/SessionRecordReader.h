#pragma once

#include "DMMData.h"

#include "SessionReplayer.h"

#include <QSharedPointer>
#include <QVector>

class SessionStore;

// Reads a kept session's records back a chunk of frames at a time, decoded as the link
// decoded them, so a session of any length is exported without holding it. Only the
// frames present when the reader was made are read: a session still being recorded
// goes on growing behind it.
class SessionRecordReader
{
public:
    struct Record
    {
        QSharedPointer<DMMData> data;
        bool stored = false;
    };

    // rowsOnly: only the frames that became table rows.
    SessionRecordReader(SessionStore &store, qint64 sessionId, bool rowsOnly,
                        int chunkFrames = 8192);

    // Records the reader is going to give at most (frames, or rows with rowsOnly).
    qint64 total() const { return m_total; }
    // The last frame's seq number: frames 1 .. lastSeq() are read.
    qint64 lastSeq() const { return m_lastSeq; }
    // The next chunk's records in order; false once every frame was read, or when the
    // store could not be read (failed()). May run on another thread than the one that
    // made the reader, one call at a time.
    bool next(QVector<Record> &records);
    bool failed() const { return m_failed; }
    // Frames are left to read.
    bool hasMore() const { return !m_failed && m_nextSeq <= m_lastSeq; }

private:
    SessionStore &m_store;
    const qint64 m_session;
    const bool m_rowsOnly;
    const int m_chunk;
    qint64 m_total = 0;
    qint64 m_lastSeq = 0;
    qint64 m_nextSeq = 1;
    bool m_failed = false;
    SessionReplayer m_decoder;
};
