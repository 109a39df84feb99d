#pragma once

#include "ValueBox.h"

#include <QtGlobal>

// The one place where a record's readings become SI numbers. A reading whose unit is
// unknown, or whose number is not a finite non-negative value, gives NaN: missing.
class SiValue
{
public:
    static double ohms(const ValueBox &box);
    static double amperes(const ValueBox &box);
    // Packed minutes:seconds of the instrument's test timer, in seconds.
    static int seconds(quint16 packed);
};
