#include "ValueBox.h"

#include <cmath>

QString ValueBox::toString()
{
    if (!std::isfinite(value)) {
        value = 0.0;
        text = QStringLiteral("-");
    }
    return QStringLiteral("%1 %2").arg(text, unit);
}

QString ValueBoxInt::toString() const
{
    return QStringLiteral("%1 %2").arg(text, unit);
}

QString TimeBox::convertString(quint16 time)
{
    return QStringLiteral("%1:%2")
        .arg(time >> 8, 2, 10, QLatin1Char('0'))
        .arg(time & 0xFF, 2, 10, QLatin1Char('0'));
}
