#include "ReadingFormat.h"

#include <cmath>

void ReadingFormat::fieldWidthAndPrecision(double value, int &fieldWidth, int &precision)
{
    // NaN fails every comparison and lands in the last branch.
    if (value == 0) {
        fieldWidth = 3;
        precision = 0;
    } else if (value < 10) {
        fieldWidth = 4;
        precision = 2;
    } else if (value < 100) {
        fieldWidth = 4;
        precision = 1;
    } else {
        fieldWidth = 3;
        precision = 0;
    }
}

double ReadingFormat::cut(double value, int precision)
{
    // Truncate in double arithmetic: identical to an integer cut for every value an
    // integer can hold, but NaN and infinities stay non-finite (the value box shows
    // them as "-") and large readings keep their true number. Adding +0.0 turns a
    // negative zero into zero so that -0.001 reads "0.00", not "-0.00".
    const double scale = std::pow(10.0, precision);
    return (std::trunc(value * scale) + 0.0) / scale;
}

ValueBox ReadingFormat::floating(double value, const QString &unit)
{
    int width = 0;
    int precision = 0;
    fieldWidthAndPrecision(value, width, precision);
    const double shown = cut(value, precision);
    return ValueBox{QStringLiteral("%1").arg(shown, width, 'f', precision), shown, unit};
}

ValueBoxInt ReadingFormat::integer(qint32 value, const QString &unit)
{
    return ValueBoxInt{QString::number(value), value, unit};
}

QString ReadingFormat::currentUnit(int code)
{
    switch (code) {
    case 0: return QStringLiteral("nA");
    case 1: return QStringLiteral("uA");
    case 2: return QStringLiteral("mA");
    default: return QString();
    }
}

QString ReadingFormat::resistanceUnit(int code)
{
    switch (code) {
    case 0: return QStringLiteral("M\u03A9");
    case 1: return QStringLiteral("G\u03A9");
    case 2: return QStringLiteral("T\u03A9");
    default: return QString();
    }
}
