#pragma once

#include "DMMData.h"

#include <QByteArray>
#include <QDateTime>
#include <QSharedPointer>

// Turns one checked frame (header to checksum, as the reassembler cuts it out) into the
// record of its mode. Each frame type and mode has a layout table of (offset, encoding,
// field) that one loop reads; nothing here knows the link or the transport.
class FrameDecoder
{
public:
    enum FrameType : quint8 { LiveFrame = 2, StoredFrame = 3 };

    static constexpr int TypeOffset = 4;
    static constexpr int ModeOffset = 5;

    // The frame's type byte, or -1 when the frame is too short to carry one.
    static int frameType(const QByteArray &frame);

    // The shortest frame, checksum included, that carries the layout; 0 for a type or
    // mode without one.
    static int minimumLength(int type, int mode);

    // The record of a live or stored frame, stamped with `received`; null when the type
    // is neither, the mode is unknown or the frame is shorter than the mode's layout.
    static QSharedPointer<DMMData> decode(const QByteArray &frame, const QDateTime &received);
};
