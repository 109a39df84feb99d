#include "SessionReplayer.h"

#include "FrameDecoder.h"

SessionReplayer::SessionReplayer(QObject *parent) : QObject(parent)
{
}

SessionReplayer::~SessionReplayer() = default;

QSharedPointer<DMMData> SessionReplayer::decode(const StoredFrame &frame)
{
    return FrameDecoder::decode(frame.bytes, QDateTime::fromMSecsSinceEpoch(frame.receivedMs, Qt::LocalTime));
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
