#pragma once

#include "DMMData.h"
#include "StoredFrame.h"

#include <QObject>
#include <QSharedPointer>
#include <QVector>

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

Q_SIGNALS:
    void updateLiveData(QSharedPointer<DMMData> data);
    void updateStoreData(QSharedPointer<DMMData> data);
};
