#pragma once

#include <QByteArray>

// Cuts the instrument's byte stream, received in chunks of any size, into checked
// frames:
//   AB CD | length L (u16 BE) | type | payload | checksum (u16 BE)
// L counts type, payload and checksum; the checksum is the 16-bit sum of type and
// payload (FrameChecksum). A frame that fails the checksum, or claims more than
// MaxFrameLength bytes in all, is damage: its first byte goes and the search starts
// again one byte later, so a good frame inside the damaged one's claimed length is
// never lost with it.
class FrameReassembler
{
public:
    // The instrument's longest frame is 42 bytes; a length field that claims more than
    // this is damaged and must not hold good frames back while it waits.
    static constexpr int MaxFrameLength = 64;
    static constexpr int HeaderAndLength = 4;
    static constexpr int ChecksumSize = 2;

    void append(const char *data, int size);

    // One extraction step: true when `frame` now holds the next checked frame, header to
    // checksum, and it has left the buffer. False when no complete frame is left.
    bool takeFrame(QByteArray &frame);

    // Gives up the partial frame waiting at the front as damage (the owner's choice, when
    // nothing has completed it for a while): its first byte goes. False when nothing was
    // pending. Call takeFrame afterwards: good frames behind it may now come out.
    bool dropPartialFrame();

    void clear();

    // Bytes received and not yet consumed: at most an incomplete frame, or a trailing
    // 0xAB that may start the next header.
    int pendingByteCount() const { return m_buffer.size(); }

    // Bytes consumed or discarded so far: it changes whenever the front of the buffer
    // moves, so an owner can tell a new partial frame from one still waiting.
    qint64 consumedByteCount() const { return m_consumed; }

private:
    void discard(int count);

    QByteArray m_buffer; // received, not yet consumed, oldest first
    qint64 m_consumed = 0;
};
