/*
 * Builds inputs for the report tests from short literals. A curve written as text becomes samples
 * in ohms, and a mode with an elapsed time becomes a live record whose time field is packed into
 * minutes and seconds.
 */
#pragma once

#include "DMMData.h"
#include "InsulationTest.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVector>

#include <limits>

namespace ReportFixture {

inline const double none = std::numeric_limits<double>::quiet_NaN();

// "15:100 30:>150 60:200": time in seconds, MΩ, ">" for a reading above range,
// "nan" for an unusable one.
inline QVector<TestSample> curve(const QString &text)
{
    QVector<TestSample> samples;
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        TestSample s;
        s.t_s = parts.at(0).toDouble();
        QString value = parts.at(1);
        s.aboveRange = value.startsWith(QLatin1Char('>'));
        if (s.aboveRange)
            value.remove(0, 1);
        s.ohm = value == QLatin1String("nan") ? none : value.toDouble() * 1e6;
        samples.append(s);
    }
    return samples;
}

// Minutes go in the high byte and seconds in the low one: 90 s gives (1 << 8) | 30 = 286.
inline quint16 packed(int seconds)
{
    return quint16(((seconds / 60) << 8) | (seconds % 60));
}

// A live record as the decoder would make it, resistance in GΩ.
inline QSharedPointer<DMMData> liveRecord(DMMData::DataMode mode, int elapsedS, bool testing,
                                          double resG = 1.0)
{
    QSharedPointer<DMMData> record;
    switch (mode) {
    case DMMData::dmIR:
        record.reset(new DMMDataIR);
        break;
    case DMMData::dmTime:
        record.reset(new DMMDataTime);
        break;
    case DMMData::dmPI:
        record.reset(new DMMDataPI);
        break;
    case DMMData::dmDAR:
        record.reset(new DMMDataDAR);
        break;
    case DMMData::dmCAP:
        record.reset(new DMMDataCAP);
        break;
    default:
        record.reset(new DMMDataVOLT);
        break;
    }
    record->mode = mode;
    record->testing = testing;
    // Relies on the enum order: modes up to dmDAR hold a record that can be cast to DMMDataIR. For
    // the others elapsedS and resG are ignored, and only mode and testing are set.
    if (mode <= DMMData::dmDAR) {
        auto *ir = static_cast<DMMDataIR *>(record.data());
        ir->res = {QString::number(resG), resG, QStringLiteral("GΩ")};
        ir->lc = {QStringLiteral("1.00"), 1.0, QStringLiteral("uA")};
        ir->vset = {QStringLiteral("1000"), 1000, QStringLiteral("V")};
        ir->vout = {QStringLiteral("1000"), 1000, QStringLiteral("V")};
        if (mode == DMMData::dmIR)
            ir->irTime = packed(elapsedS);
        else
            static_cast<DMMDataTime *>(ir)->testTime = packed(elapsedS);
    }
    return record;
}

} // namespace ReportFixture
