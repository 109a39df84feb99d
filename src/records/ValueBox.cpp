#include "ValueBox.h"

#include <algorithm>
#include <cmath>

namespace {

// TimeBox's text, as convertString() gives it.
QString build(quint16 time);

// "text unit" in one allocation: these texts are built for every cell of every export,
// and a placeholder pattern would be parsed each time.
QString joined(QChar prefix, const QString &text, const QString &unit)
{
    const bool prefixed = !prefix.isNull();
    QString out(int(prefixed) + text.size() + 1 + unit.size(), Qt::Uninitialized);
    QChar *at = out.data();
    if (prefixed)
        *at++ = prefix;
    at = std::copy(text.constBegin(), text.constEnd(), at);
    *at++ = QLatin1Char(' ');
    std::copy(unit.constBegin(), unit.constEnd(), at);
    return out;
}

// Two digits at least, as the instrument shows minutes and seconds.
QChar *putTwoDigits(QChar *at, int value)
{
    if (value >= 100)
        *at++ = QLatin1Char(char('0' + value / 100));
    *at++ = QLatin1Char(char('0' + value / 10 % 10));
    *at++ = QLatin1Char(char('0' + value % 10));
    return at;
}

} // namespace

QString ValueBox::toString()
{
    repair();
    return joined(QChar(), text, unit);
}

QString ValueBox::toString(QChar prefix)
{
    repair();
    return joined(prefix, text, unit);
}

void ValueBox::repair()
{
    if (!std::isfinite(value)) {
        value = 0.0;
        text = QStringLiteral("-");
    }
}

QString ValueBoxInt::toString() const
{
    return joined(QChar(), text, unit);
}

QString TimeBox::convertString(quint16 time)
{
    // Records of one second show the same time: the text made last for it, per thread.
    struct Recent
    {
        quint16 time = 0;
        QString text;
    };
    thread_local Recent recent[64];
    Recent &slot = recent[(time ^ (time >> 6)) % 64];
    if (slot.time == time && !slot.text.isNull())
        return slot.text;
    slot.time = time;
    slot.text = build(time);
    return slot.text;
}

namespace {

QString build(quint16 time)
{
    const int first = time >> 8;
    const int second = time & 0xFF;
    QString out(5 + int(first >= 100) + int(second >= 100), Qt::Uninitialized);
    QChar *at = putTwoDigits(out.data(), first);
    *at++ = QLatin1Char(':');
    putTwoDigits(at, second);
    return out;
}

} // namespace
