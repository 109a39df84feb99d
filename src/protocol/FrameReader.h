#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

// Big-endian fields of one frame at their offsets from the first header byte. A field
// that does not lie wholly inside the frame reads as zero, so a table entry can never
// read past the frame, whatever the frame's length.
class FrameReader
{
public:
    explicit FrameReader(const QByteArray &frame)
        : m_data(reinterpret_cast<const uchar *>(frame.constData())), m_size(frame.size())
    {
    }

    quint8 u8(int at) const { return fits(at, 1) ? m_data[at] : 0; }
    quint16 u16(int at) const
    {
        return fits(at, 2) ? quint16((m_data[at] << 8) | m_data[at + 1]) : 0;
    }
    quint32 u32(int at) const
    {
        return fits(at, 4) ? (quint32(m_data[at]) << 24) | (quint32(m_data[at + 1]) << 16) |
                                 (quint32(m_data[at + 2]) << 8) | quint32(m_data[at + 3])
                           : 0;
    }
    qint16 i16(int at) const { return qint16(u16(at)); }
    qint32 i32(int at) const { return qint32(u32(at)); }
    // Two-part time, high byte first part: kept packed, the views unpack it.
    quint16 packedTime(int at) const { return u16(at); }
    float f32(int at) const
    {
        const quint32 bits = u32(at);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    bool fits(int at, int n) const { return at >= 0 && at <= m_size - n; }

    const uchar *m_data;
    int m_size;
};
