#pragma once

#include "DMMData.h"

#include <QDateTime>
#include <QSharedPointer>
#include <QString>

// Benchmark fill for the live IR table, shared so the benchmarks that fill it measure
// the same rows.
namespace bench {

// A record as the live decoder builds it: texts formatted once, units from the tables.
inline QSharedPointer<DMMData> makeIrRecord(int i, const QDateTime &start)
{
    static const QString ohm = QString::fromUtf8("GΩ");
    auto r = QSharedPointer<DMMDataIR>::create();
    r->mode = DMMData::dmIR;
    r->dateTime = start.addMSecs(qint64(i) * 100);
    const double res = 1.0 + (i % 9000) / 100.0;
    r->res = {QString::number(res, 'f', 2), res, ohm};
    r->lc = {QString::number(0.5 + (i % 100) / 100.0, 'f', 3), 0.5, QStringLiteral("uA")};
    r->vset = {QStringLiteral("500"), 500, QStringLiteral("V")};
    r->vout = {QString::number(495 + i % 10), 495 + i % 10, QStringLiteral("V")};
    r->dar = {QStringLiteral("----"), 0.0, QString()};
    r->pi = {QStringLiteral("----"), 0.0, QString()};
    r->irTime = quint16(((i / 60) % 256) << 8 | (i % 60));
    r->resOver = (i % 97) == 0;
    return r;
}

} // namespace bench
