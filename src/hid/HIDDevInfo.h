#pragma once

#include <QString>

// One attached HID device, as hidapi's enumeration describes it.
struct HIDDevInfo
{
    QString path;
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    QString serialNumber;
    unsigned short releaseNumber = 0;
    QString manufacturer;
    QString product;
    unsigned short usagePage = 0;
    unsigned short usage = 0;
};
