#pragma once

#include "ValueBox.h"

#include <QString>

// How the instrument's readings are shown: the width and precision of a floating
// reading, the cut to that precision, and the unit codes. Readings are formatted once,
// here, and views show the text as it is.
class ReadingFormat
{
public:
    static void fieldWidthAndPrecision(double value, int &fieldWidth, int &precision);
    // Truncated, never rounded: the instrument's display truncates too.
    static double cut(double value, int precision);

    // A floating reading cut to its precision, text right-aligned in its field.
    static ValueBox floating(double value, const QString &unit);
    static ValueBoxInt integer(qint32 value, const QString &unit);

    // Empty for a code outside 0..2.
    static QString currentUnit(int code);
    static QString resistanceUnit(int code);
};
