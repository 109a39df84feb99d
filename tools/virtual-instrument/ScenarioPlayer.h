#pragma once

#include "Scenario.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace VirtualInstrument {

// Turns a scenario into the instrument's timeline of input reports, read errors and the
// pulled cable. Times are milliseconds from the moment the device was opened; the
// caller owns the clock, so the player itself never waits.
class ScenarioPlayer
{
public:
    struct Event
    {
        enum Kind { Report, Error, Stall, Unplugged, End };
        Kind kind = End;
        QByteArray report; // Report: the bytes a read returns (length byte first);
                           // Unplugged: the path it comes back under, empty for the same
        qint64 due = 0;    // when it becomes readable
        qint64 replugMs = -1; // Unplugged: how long the cable stays out, -1 for good
        qint64 stallMs = 0;   // Stall: how long the read is held up
    };

    explicit ScenarioPlayer(std::shared_ptr<const Scenario> scenario);

    // The next event. Unplugged and End stay for good once reached.
    const Event &peek();
    // Consumes a Report or Error returned by peek().
    void take();
    // After an Unplugged event with a replug: carries on with the steps after it, the
    // times now counted from the next open.
    bool resume();

    // Why the play stopped before the scenario's end; empty when it did not.
    const QString &failure() const { return m_failure; }

    static constexpr int reportSize = 64;
    static constexpr int maxPayload = reportSize - 1;
    // Steps walked in one go without anything to send; a loop of nothing but settings
    // would otherwise spin for ever inside a read.
    static constexpr int maxIdleSteps = 1000000;

private:
    struct Level
    {
        const std::vector<ScenarioStep> *steps;
        size_t index;
        qint64 remaining; // -1: forever
    };

    const ScenarioStep *nextStep();
    void fill();
    void stall();
    void pushPayload(const QByteArray &payload);
    void flushPack();
    void addData(const ScenarioStep &step);

    std::shared_ptr<const Scenario> m_scenario;
    std::vector<Level> m_stack;
    std::deque<Event> m_outbox;
    QByteArray m_pack;
    bool m_packFull = false;
    qint64 m_interval = 0;
    qint64 m_cursor = 0; // due time of the next report
    bool m_exhausted = false;
    QString m_failure;
    Event m_end;
};

} // namespace VirtualInstrument
