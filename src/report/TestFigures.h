#pragma once

#include <QString>

#include <array>
#include <optional>

// R(t) at one point: a number, a lower bound (above range) or nothing.
struct Reading
{
    enum State { Absent, Value, AboveRange };
    State state = Absent;
    double ohm = 0.0;

    bool known() const { return state != Absent; }
};

// Everything the report says about one test, computed once and only laid out afterwards.
struct TestFigures
{
    enum class Result { Pass, Fail, NotAssessed };
    enum class Overall { Pass, Fail, Incomplete };
    // Why a result was not assessed; Waived is the standard's own exception, not a gap.
    enum class Gap { None, MissingReading, AboveRange, NoTemperature, NoRatedKv, Waived };

    static constexpr std::array<int, 4> points{15, 30, 60, 600};

    std::array<Reading, 4> r;           // in the order of points
    std::optional<double> dar;
    std::optional<double> pi;
    bool darAboveRange = false;         // not formed because a reading was only a lower bound
    bool piAboveRange = false;
    std::optional<double> kT;
    Reading r60At40;

    std::optional<double> irMinimumOhm;  // what R(60) at 40 °C was judged against
    double piMinimum = 2.0;
    Result ir = Result::NotAssessed;
    Result piResult = Result::NotAssessed;
    Gap irGap = Gap::None;
    Gap piGap = Gap::None;
    Overall overall = Overall::Incomplete;

    const Reading &at(int seconds) const;

    static QString resultKey(Result result);   // "pass", "fail", "not assessed"
    static QString overallKey(Overall overall); // "pass", "fail", "incomplete"
};
