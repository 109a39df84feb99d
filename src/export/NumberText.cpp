#include "NumberText.h"

#include <QtGlobal>

#include <charconv>
#include <cmath>

char *NumberText::g12(char *at, double v)
{
    // A whole number under 10^12 prints as its digits in that format; most values are
    // (volts, seconds, ohms). Minus zero is one of them and prints "0".
    if (v == std::trunc(v) && std::fabs(v) < 1e12)
        return std::to_chars(at, at + MaxChars, qint64(v)).ptr;
    return std::to_chars(at, at + MaxChars, v, std::chars_format::general, 12).ptr;
}
