#include "FrameReassembler.h"

#include "FrameChecksum.h"
#include "FrameReader.h"

#include <cstring>

namespace {

constexpr uchar HeaderFirst = 0xAB;
constexpr uchar HeaderSecond = 0xCD;

} // namespace

void FrameReassembler::append(const char *data, int size)
{
    if (data && size > 0)
        m_buffer.append(data, size);
}

void FrameReassembler::discard(int count)
{
    m_buffer.remove(0, count);
    m_consumed += count;
}

bool FrameReassembler::takeFrame(QByteArray &frame)
{
    for (;;) {
        const int size = m_buffer.size();
        const char *bytes = m_buffer.constData();

        int start = -1;
        for (const char *p = bytes; (p = static_cast<const char *>(
                                         std::memchr(p, HeaderFirst, size_t(size - (p - bytes)))));
             ++p) {
            if (p + 1 < bytes + size && uchar(p[1]) == HeaderSecond) {
                start = int(p - bytes);
                break;
            }
        }

        if (start < 0) {
            // No header: only a trailing 0xAB can still become one, so noise never piles up.
            if (size > 0 && uchar(bytes[size - 1]) == HeaderFirst)
                discard(size - 1);
            else
                discard(size);
            return false;
        }
        if (start > 0)
            discard(start);
        if (m_buffer.size() < HeaderAndLength)
            return false;

        const FrameReader in(m_buffer);
        const int frameLength = int(in.u16(2)) + HeaderAndLength;
        if (frameLength > MaxFrameLength) {
            discard(1);
            continue;
        }
        if (m_buffer.size() < frameLength)
            return false;

        // Read-only all the way: the reader above still points into the buffer.
        const quint16 sum = FrameChecksum::sum(m_buffer.constData() + HeaderAndLength,
                                               frameLength - HeaderAndLength - ChecksumSize);
        if (sum != in.u16(frameLength - ChecksumSize)) {
            discard(1);
            continue;
        }

        // A copy of its own: left() of the whole buffer would share it, and the removal
        // below would then copy the buffer instead.
        frame = QByteArray(m_buffer.constData(), frameLength);
        discard(frameLength);
        return true;
    }
}

bool FrameReassembler::dropPartialFrame()
{
    if (m_buffer.isEmpty())
        return false;
    discard(1);
    return true;
}

void FrameReassembler::clear()
{
    discard(m_buffer.size());
}
