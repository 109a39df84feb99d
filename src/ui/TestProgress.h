#pragma once

#include <QString>

class DMMData;

// How far a timed test has run, read from one live reading: the Time mode counts to its
// set time, PI and DAR to their second set time (the end of the test).
class TestProgress
{
public:
    int elapsedS = 0;
    int setS = 0;

    // False when the reading is no timed test running: another mode, the testing flag
    // clear, or no set time to count to.
    static bool of(const DMMData &record, TestProgress *progress);

    // "mm:ss / mm:ss", elapsed then set.
    QString text() const;

    bool operator==(const TestProgress &other) const
    {
        return elapsedS == other.elapsedS && setS == other.setS;
    }
};
