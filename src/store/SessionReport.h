#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What a report said about one session, kept so a later report of the same asset can
// show the trend. R(60) at 40 °C is absent without a temperature.
struct SessionReport
{
    qint64 sessionId = -1;
    QString asset;
    qint64 testedMs = 0; // start of the reported test, ms since the epoch (UTC)
    std::optional<double> temperatureC;
    std::optional<double> r60At40Ohm;
    bool r60At40AboveRange = false; // r60At40Ohm is only a lower bound
    std::optional<double> pi;
    qint64 madeMs = 0;
};
