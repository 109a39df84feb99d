#pragma once

#include "DMMData.h"

#include <QDateTime>
#include <QVector>

#include <optional>

// One reading of a test's curve, in SI units; ohm is NaN when the reading was unusable.
struct TestSample
{
    double t_s = 0.0;
    double ohm = 0.0;
    bool aboveRange = false;
    double leakageA = 0.0;
    int voutV = 0;
};

// A test as cut out of a session's records: its curve and what its last record said.
struct InsulationTest
{
    int index = 0;
    DMMData::DataMode mode = DMMData::dmIR;
    QDateTime start;
    QDateTime end;
    int vsetV = 0;
    int durationS = 0;
    int timeSetS = 0;
    QVector<TestSample> samples;

    // The instrument's own ratios: the IR record's dar/pi, or the PI/DAR result.
    std::optional<double> instrumentPi;
    std::optional<double> instrumentDar;

    // PI and DAR tests: RES1 at Time-Set1 and RES2 at Time-Set2 from the last record.
    double res1Ohm = 0.0;
    double res2Ohm = 0.0;
    bool res1AboveRange = false;
    bool res2AboveRange = false;
    int timeSet2S = 0;

    bool isInstrumentRatioTest() const { return mode == DMMData::dmPI || mode == DMMData::dmDAR; }
};
