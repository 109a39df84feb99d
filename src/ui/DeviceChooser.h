#pragma once

#include <QString>

class QWidget;

// Finds the attached instruments and, when there are several, lets the operator pick one.
class DeviceChooser
{
public:
    // The HID path to open, or empty when no instrument is attached (the operator was told).
    static QString choose(QWidget *parent);
};
