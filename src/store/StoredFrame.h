#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QVector>
#include <QtGlobal>

// One good frame as the link received it, the way the store keeps it.
struct StoredFrame
{
    qint64 seq = 0;        // 1, 2, ... in arrival order within its session
    qint64 receivedMs = 0; // reception time, ms since the epoch (UTC)
    int type = -1;         // the frame's type byte: 2 live, 3 stored
    int mode = -1;         // the mode byte, -1 when the frame is too short to carry one
    bool row = false;      // became a table row under the recording rules
    QByteArray bytes;      // header to checksum

    // Type and mode as the frame itself states them.
    static int typeOf(const QByteArray &frame) { return frame.size() > 4 ? uchar(frame.at(4)) : -1; }
    static int modeOf(const QByteArray &frame) { return frame.size() > 5 ? uchar(frame.at(5)) : -1; }
};

Q_DECLARE_METATYPE(StoredFrame)
