#pragma once

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// One record as the files for other programs see it: the table's cell texts, the readings
// as SI numbers and the status bits. A value or flag that is not known is a null QVariant.
struct RecordView
{
    QDateTime time;
    QString kind; // "live" or "stored"
    QString mode; // "IR", "Time", ...
    QVector<QPair<QString, QString>> cells;   // column title (English) -> cell text
    QVector<QPair<QString, QVariant>> values; // key -> double or null
    QVector<QPair<QString, QVariant>> flags;  // key -> bool, string or null

    QVariant value(const QString &key) const
    {
        for (const auto &v : values) {
            if (v.first == key)
                return v.second;
        }
        return QVariant();
    }
    QVariant flag(const QString &key) const
    {
        for (const auto &f : flags) {
            if (f.first == key)
                return f.second;
        }
        return QVariant();
    }
};
