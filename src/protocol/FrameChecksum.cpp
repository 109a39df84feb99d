/*
 * Sums bytes in 32 bits and keeps the low 16.
 */
#include "FrameChecksum.h"

quint16 FrameChecksum::sum(const char *data, int count)
{
    quint32 total = 0;
    for (int i = 0; i < count; ++i)
        total += uchar(data[i]);
    return quint16(total);
}
