/*
 * A session's frame count is taken once, at construction, as a fixed end, and next() moves a
 * cursor from frame 1 towards it, one chunk per call. Filtering and decoding happen after the
 * cursor has moved, so skipped frames are not read again. A failed lookup or an unexpectedly empty
 * chunk sets m_failed, which ends the reading for good.
 */
#include "SessionRecordReader.h"

#include "FrameDecoder.h"
#include "SessionInfo.h"
#include "SessionStore.h"

SessionRecordReader::SessionRecordReader(SessionStore &store, qint64 sessionId, bool rowsOnly,
                                         int chunkFrames)
    : m_store(store), m_session(sessionId), m_rowsOnly(rowsOnly), m_chunk(qMax(1, chunkFrames))
{
    const SessionInfo info = store.session(sessionId);
    if (!info.isValid()) {
        m_failed = true;
        return;
    }
    // Frames are numbered 1, 2, ... without holes within a session.
    m_lastSeq = info.frameCount;
    if (rowsOnly) {
        for (const qint64 rows : info.rowsPerMode)
            m_total += rows;
    } else {
        m_total = info.frameCount;
    }
}

bool SessionRecordReader::next(QVector<Record> &records)
{
    records.clear();
    if (m_failed || m_nextSeq > m_lastSeq)
        return false;
    const QVector<StoredFrame> frames = m_store.frames(m_session, m_nextSeq, m_lastSeq, m_chunk);
    if (frames.isEmpty()) {
        // Frames the session said it had are not there: the store failed to read.
        m_failed = true;
        return false;
    }
    // With 10000 frames and a chunk of 8192, the second call starts at 8193.
    m_nextSeq = frames.constLast().seq + 1;
    records.reserve(frames.size());
    for (const StoredFrame &frame : frames) {
        if (m_rowsOnly && !frame.row)
            continue;
        Record record;
        record.data = m_decoder.decode(frame);
        if (!record.data)
            continue;
        record.stored = FrameDecoder::frameType(frame.bytes) == FrameDecoder::StoredFrame;
        records.append(record);
    }
    // True even when records is empty, as a chunk may hold no rows while later ones do.
    return true;
}

