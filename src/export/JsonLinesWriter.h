#pragma once

#include "RecordView.h"

#include <QByteArray>

// One record as one line of JSON (UTF-8, '\n' at the end), keys in a fixed order:
//   {"seq":1,"time":"2026-12-17T10:15:02.123+01:00","kind":"live","mode":"IR",
//    "cells":{...},"values":{...},"flags":{...}}
class JsonLinesWriter
{
public:
    static QByteArray line(qint64 seq, const RecordView &view);
    // ISO 8601 with milliseconds and the UTC offset of the time's own zone.
    static QString timeText(const QDateTime &time);
    // The same text appended as UTF-8; nothing for an invalid time.
    static void appendTimeText(QByteArray &out, const QDateTime &time);
};
