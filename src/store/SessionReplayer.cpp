#include "SessionReplayer.h"

#include "FrameDecoder.h"
#include "SessionStore.h"
#include "StoreRecordSource.h"

#include <limits>

SessionReplayer::SessionReplayer(QObject *parent) : QObject(parent)
{
}

SessionReplayer::~SessionReplayer() = default;

QSharedPointer<DMMData> SessionReplayer::decode(const StoredFrame &frame)
{
    // The frames of one report share their reception time: one local conversion for them,
    // local time like the link's own records, its offset known for the zone's whole span.
    if (!m_lastTime.isValid() || frame.receivedMs != m_lastMs) {
        m_lastTime = m_zone.localTime(frame.receivedMs);
        m_lastMs = frame.receivedMs;
    }
    return FrameDecoder::decode(frame.bytes, m_lastTime);
}

void SessionReplayer::replay(const QVector<StoredFrame> &frames, bool rowsOnly)
{
    for (const StoredFrame &frame : frames) {
        if (rowsOnly && !frame.row)
            continue;
        const QSharedPointer<DMMData> record = decode(frame);
        if (!record)
            continue;
        if (FrameDecoder::frameType(frame.bytes) == FrameDecoder::StoredFrame)
            Q_EMIT updateStoreData(record);
        else
            Q_EMIT updateLiveData(record);
    }
}

void SessionReplayer::replayRows(SessionStore *store, qint64 sessionId)
{
    // A chunk at a time, so a long session never sits in memory as frames.
    constexpr int Chunk = 8192;
    qint64 next = 1;
    for (;;) {
        const QVector<StoredFrame> frames =
            store->frames(sessionId, next, std::numeric_limits<qint64>::max(), Chunk);
        for (const StoredFrame &frame : frames) {
            if (!frame.row)
                continue;
            const QSharedPointer<DMMData> record = decode(frame);
            if (!record)
                continue;
            const quint64 key = StoreRecordSource::keyOf(sessionId, frame.seq);
            if (FrameDecoder::frameType(frame.bytes) == FrameDecoder::StoredFrame)
                Q_EMIT storedRow(record, key);
            else
                Q_EMIT liveRow(record, key);
        }
        if (frames.size() < Chunk)
            break;
        next = frames.constLast().seq + 1;
    }
}
