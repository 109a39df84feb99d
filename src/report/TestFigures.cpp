/*
 * Finds a reading by its time and names results with fixed key words, which do not pass through
 * translation as the report's texts do.
 */
#include "TestFigures.h"

// r and points share their index, so at(60) gives r[2]. An unlisted time such as 45 gives the
// static Absent reading, which keeps the returned reference valid.
const Reading &TestFigures::at(int seconds) const
{
    static const Reading none;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i] == seconds)
            return r[i];
    }
    return none;
}

QString TestFigures::resultKey(Result result)
{
    switch (result) {
    case Result::Pass:
        return QStringLiteral("pass");
    case Result::Fail:
        return QStringLiteral("fail");
    case Result::NotAssessed:
        break;
    }
    return QStringLiteral("not assessed");
}

QString TestFigures::overallKey(Overall overall)
{
    switch (overall) {
    case Overall::Pass:
        return QStringLiteral("pass");
    case Overall::Fail:
        return QStringLiteral("fail");
    case Overall::Incomplete:
        break;
    }
    return QStringLiteral("incomplete");
}
