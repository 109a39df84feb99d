#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace VirtualInstrument {

// Builds instrument frames (header, length, type, payload, checksum) from readings
// written as key=value pairs, following the instrument's live and stored layouts.
class FrameEncoder
{
public:
    enum FrameType { Live = 2, Stored = 3 };

    // Wraps type and payload into a frame with header, length field and checksum.
    static QByteArray frame(quint8 type, const QByteArray &payload);

    // Sum of the bytes between the length field and the checksum, modulo 65536.
    static quint16 checksum(const QByteArray &bytes, int from, int count);

    // mode: a mode name ("IR" ... "RES", any case) or a number 0..255.
    // fields: "key=value" items as the scenario README lists them.
    // Returns an empty array and sets *error on a fault.
    static QByteArray encode(FrameType type, const QString &mode, const QStringList &fields,
                             QString *error);

    // The frame length the instrument uses for a mode (checksum included), 0 for an
    // unknown mode.
    static int frameLength(FrameType type, int mode);
};

} // namespace VirtualInstrument
