#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

// Builds instrument frames for tests and benchmarks: fields are written at their frame
// offsets (0 is the first header byte, 4 the type, 5 the mode), then bytes() fills in
// the header, the big-endian length and the checksum (sum of type and payload, mod 2^16).
class FrameBuilder
{
public:
    enum Type : quint8 { Live = 2, Stored = 3 };

    // A frame of `length` bytes in all, checksum included, zero-filled.
    FrameBuilder(quint8 type, quint8 mode, int length) : m_frame(length, '\0')
    {
        u8(4, type);
        u8(5, mode);
    }

    FrameBuilder &u8(int at, quint8 v)
    {
        m_frame[at] = char(v);
        return *this;
    }
    FrameBuilder &u16(int at, quint16 v) { return u8(at, quint8(v >> 8)).u8(at + 1, quint8(v)); }
    FrameBuilder &i16(int at, qint16 v) { return u16(at, quint16(v)); }
    FrameBuilder &u32(int at, quint32 v)
    {
        return u16(at, quint16(v >> 16)).u16(at + 2, quint16(v));
    }
    FrameBuilder &i32(int at, qint32 v) { return u32(at, quint32(v)); }
    FrameBuilder &raw(int at, const QByteArray &bytes)
    {
        for (int i = 0; i < bytes.size(); ++i)
            u8(at + i, quint8(bytes[i]));
        return *this;
    }
    FrameBuilder &f32(int at, float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(at, bits);
    }

    QByteArray bytes() const
    {
        QByteArray f = m_frame;
        const int n = f.size();
        f[0] = char(0xAB);
        f[1] = char(0xCD);
        const quint16 length = quint16(n - 4);
        f[2] = char(length >> 8);
        f[3] = char(length);
        quint32 sum = 0;
        for (int i = 4; i < n - 2; ++i)
            sum += uchar(f[i]);
        f[n - 2] = char(sum >> 8);
        f[n - 1] = char(sum);
        return f;
    }

private:
    QByteArray m_frame;
};
