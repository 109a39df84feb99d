#pragma once

#include <QMap>
#include <QString>
#include <QVector>
#include <QtGlobal>

// A session as the store lists it: one connection of the link, from open to close,
// continued across a lost and returned instrument.
struct SessionInfo
{
    struct Gap
    {
        qint64 lostMs = 0;
        qint64 returnedMs = -1; // -1: the instrument never came back
    };

    qint64 id = -1;
    QString devicePath;
    QString serial;
    qint64 startedMs = 0; // ms since the epoch (UTC)
    qint64 endedMs = -1;  // -1 while open, or when the program ended without closing
    qint64 lastFrameMs = -1;
    QString programVersion;
    QString note;
    qint64 frameCount = 0;
    QMap<int, qint64> rowsPerMode; // mode byte -> frames that became table rows
    QVector<Gap> gaps;

    bool isValid() const { return id >= 0; }
};
