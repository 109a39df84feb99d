#include "Utils.h"

Utils::Utils(QObject *parent) : QObject(parent) {}

int Utils::getCheckSum(char *data, int len)
{
    quint32 sum = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (int i = 0; i < len; ++i)
        sum += bytes[i];
    return int(sum & 0xFFFF);
}
