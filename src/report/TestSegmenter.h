#pragma once

#include "InsulationTest.h"

#include <QSharedPointer>
#include <QVector>

// Cuts a session's live records into tests: consecutive IR, Time, PI or DAR records of one
// mode with the testing flag set, whose elapsed time never goes back.
class TestSegmenter
{
public:
    static QVector<InsulationTest> split(const QVector<QSharedPointer<DMMData>> &records);
};
