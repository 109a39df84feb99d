#pragma once

#include "DMMData.h"
#include "LocalZone.h"
#include "StoredFrame.h"

#include <QDateTime>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

class SessionStore;

// Decodes kept frames again with the link's own decoder (FrameDecoder), so a session reads
// back exactly as it was shown; each record carries the frame's reception time.
class SessionReplayer : public QObject
{
    Q_OBJECT
public:
    explicit SessionReplayer(QObject *parent = nullptr);
    ~SessionReplayer() override;

    // The record of one frame, null when the frame carries none (unknown mode, too short).
    QSharedPointer<DMMData> decode(const StoredFrame &frame);

    // Emits the records of the frames in order; only those that became table rows when
    // rowsOnly is set.
    void replay(const QVector<StoredFrame> &frames, bool rowsOnly = false);
    // The session's frames that became table rows, read a chunk at a time: emits
    // liveRow/storedRow with each record's key for a StoreRecordSource.
    void replayRows(SessionStore *store, qint64 sessionId);

Q_SIGNALS:
    void liveRow(QSharedPointer<DMMData> data, quint64 key);
    void storedRow(QSharedPointer<DMMData> data, quint64 key);
    void updateLiveData(QSharedPointer<DMMData> data);
    void updateStoreData(QSharedPointer<DMMData> data);

private:
    qint64 m_lastMs = 0;
    QDateTime m_lastTime;
    LocalZone m_zone;
};
