#pragma once

#include <QtGlobal>

// The instrument's frame checksum: the sum of the bytes between the length field and
// the checksum (type and payload), each taken as 0..255, modulo 65536.
class FrameChecksum
{
public:
    // 0 for a count of zero or less, as for a frame whose length field covers no payload.
    static quint16 sum(const char *data, int count);
};
