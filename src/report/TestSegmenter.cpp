/*
 * Groups a stream of instrument records into separate tests. add() takes one record at a time and
 * decides whether it continues the open test, starts a new one or only ends the old one;
 * addRecord() then copies its values into the open test. finish() closes what is still open, hands
 * over the list and resets the state, while split() runs the whole sequence over a ready list.
 * Records must arrive in time order, because a falling timer is read as a new test.
 */
#include "TestSegmenter.h"

#include "SiValue.h"

#include <cmath>
#include <limits>

namespace {

bool isTestMode(DMMData::DataMode mode)
{
    return mode == DMMData::dmIR || mode == DMMData::dmTime || mode == DMMData::dmPI
        || mode == DMMData::dmDAR;
}

// IR records keep their timer in irTime, the other three modes in testTime. The casts are
// unchecked, so isTestMode() must have accepted the record first.
int elapsedSeconds(const DMMData &record)
{
    if (record.mode == DMMData::dmIR)
        return SiValue::seconds(static_cast<const DMMDataIR &>(record).irTime);
    return SiValue::seconds(static_cast<const DMMDataTime &>(record).testTime);
}

// The IR record reports 0 until it has the ratio.
std::optional<double> shownRatio(const ValueBox &box)
{
    if (!std::isfinite(box.value) || box.value <= 0.0)
        return std::nullopt;
    return box.value;
}

// Each call appends a sample but overwrites the summary fields, so the last record of a test
// decides its end, duration, voltage and ratios.
void addRecord(InsulationTest &test, const DMMData &record, int t)
{
    const auto &ir = static_cast<const DMMDataIR &>(record);
    TestSample sample;
    sample.t_s = t;
    sample.ohm = SiValue::ohms(ir.res);
    sample.aboveRange = ir.resOver;
    sample.leakageA = SiValue::amperes(ir.lc);
    sample.voutV = ir.vout.value;
    test.samples.append(sample);
    test.end = record.dateTime;
    test.durationS = t;
    test.vsetV = ir.vset.value;

    switch (record.mode) {
    case DMMData::dmIR:
        test.instrumentDar = shownRatio(ir.dar);
        test.instrumentPi = shownRatio(ir.pi);
        break;
    case DMMData::dmTime:
        test.timeSetS = SiValue::seconds(static_cast<const DMMDataTime &>(record).timeSet);
        break;
    case DMMData::dmPI:
    case DMMData::dmDAR: {
        const auto &r = static_cast<const DMMDataPIDAR &>(record);
        test.timeSetS = SiValue::seconds(r.timeSet);
        test.timeSet2S = SiValue::seconds(r.timeSet2);
        test.res1Ohm = SiValue::ohms(r.res);
        test.res2Ohm = SiValue::ohms(r.res2);
        test.res1AboveRange = r.resOver;
        test.res2AboveRange = r.res2Over;
        // RES1 holds its reading after Time-Set1; from then the live resistance is RES2,
        // which reads 0 until the instrument has one.
        if (t > test.timeSetS) {
            // NaN marks a missing value, where 0 would count as a real resistance. With a
            // Time-Set1 of 60 s, the sample at 60 still keeps RES1 and the one at 61 takes RES2.
            test.samples.last().ohm = test.res2Ohm > 0.0 ? test.res2Ohm
                                                         : std::numeric_limits<double>::quiet_NaN();
            test.samples.last().aboveRange = r.res2Over;
        }
        if (record.mode == DMMData::dmPI)
            test.instrumentPi = shownRatio(static_cast<const DMMDataPI &>(record).piValue);
        else
            test.instrumentDar = shownRatio(static_cast<const DMMDataDAR &>(record).darValue);
        break;
    }
    default:
        break;
    }
}

} // namespace

void TestSegmenter::close()
{
    if (m_open)
        m_tests.append(m_current);
    // m_current keeps its old content; add() replaces it before the next test opens.
    m_open = false;
}

void TestSegmenter::add(const DMMData *record)
{
    if (!record || !record->testing || !isTestMode(record->mode)) {
        close();
        return;
    }
    const int t = elapsedSeconds(*record);
    // An equal time stays in the same test, so repeated records do not split it. A step from 60
    // back to 0 does, even in the same mode.
    if (m_open && (record->mode != m_current.mode || t < m_lastT))
        close();
    if (!m_open) {
        m_current = InsulationTest();
        // Numbers start at 1. The previous test has been appended by now, so the size counts it.
        m_current.index = m_tests.size() + 1;
        m_current.mode = record->mode;
        m_current.start = record->dateTime;
        m_open = true;
    }
    addRecord(m_current, *record, t);
    m_lastT = t;
}

QVector<InsulationTest> TestSegmenter::finish()
{
    close();
    QVector<InsulationTest> tests;
    // The swap leaves m_tests empty, so the numbering starts at 1 again for the next session.
    tests.swap(m_tests);
    m_current = InsulationTest();
    m_lastT = 0;
    return tests;
}

QVector<InsulationTest> TestSegmenter::split(const QVector<QSharedPointer<DMMData>> &records)
{
    TestSegmenter segmenter;
    for (const auto &record : records)
        segmenter.add(record.data());
    return segmenter.finish();
}
