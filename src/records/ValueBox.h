#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// A reading as the decoder formatted it, its number and its unit.
struct ValueBox
{
    QString text;
    double value = 0.0;
    QString unit;

    // Not const: a non-finite number is repaired in place the first time it is shown,
    // so every view sharing the record sees the same "-".
    QString toString();
    // The same text after a one-character prefix (">" for over range).
    QString toString(QChar prefix);

private:
    void repair();
};

struct ValueBoxInt
{
    QString text;
    qint32 value = 0;
    QString unit;

    QString toString() const;
};

// Packed two-part time: high byte first part, low byte second part.
struct TimeBox
{
    static QString convertString(quint16 time);
};
