#pragma once

#include "InsulationTest.h"

#include <QSharedPointer>
#include <QVector>

// Cuts a session's live records into tests: consecutive IR, Time, PI or DAR records of one
// mode with the testing flag set, whose elapsed time never goes back.
class TestSegmenter
{
public:
    // The records in the order they came, one at a time: a session of any length is cut
    // without holding its records.
    void add(const DMMData *record);
    // The tests cut so far, the one still open included; the segmenter starts afresh.
    QVector<InsulationTest> finish();

    static QVector<InsulationTest> split(const QVector<QSharedPointer<DMMData>> &records);

private:
    void close();

    QVector<InsulationTest> m_tests;
    InsulationTest m_current;
    bool m_open = false;
    int m_lastT = 0;
};
