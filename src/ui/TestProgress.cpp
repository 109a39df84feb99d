/*
 * Reads the elapsed and set seconds of a running timed test out of one reading with of(), and
 * formats them with text().
 */
#include "TestProgress.h"

#include "DMMData.h"
#include "SiValue.h"

namespace {

// Minutes are not cut at 59: 3725 seconds gives 62:05.
QString minutesSeconds(int seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

bool TestProgress::of(const DMMData &record, TestProgress *progress)
{
    if (!record.testing)
        return false;
    int elapsed = 0;
    int set = 0;
    switch (record.mode) {
    case DMMData::dmTime: {
        // The mode field alone does not prove the record's class, so a mismatch counts as no test.
        const auto *time = dynamic_cast<const DMMDataTime *>(&record);
        if (!time)
            return false;
        elapsed = SiValue::seconds(time->testTime);
        set = SiValue::seconds(time->timeSet);
        break;
    }
    case DMMData::dmPI:
    case DMMData::dmDAR: {
        const auto *ratio = dynamic_cast<const DMMDataPIDAR *>(&record);
        if (!ratio)
            return false;
        elapsed = SiValue::seconds(ratio->testTime);
        set = SiValue::seconds(ratio->timeSet2);
        break;
    }
    default:
        return false;
    }
    if (set <= 0)
        return false;
    // A null progress just asks whether a test is running. Elapsed time stays within the set time:
    // 65 of 60 seconds becomes 60.
    if (progress) {
        progress->elapsedS = qBound(0, elapsed, set);
        progress->setS = set;
    }
    return true;
}

QString TestProgress::text() const
{
    return minutesSeconds(elapsedS) + QStringLiteral(" / ") + minutesSeconds(setS);
}
