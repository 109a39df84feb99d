/*
 * Drives a CommandPump and its two pools from the test thread and checks the state that each call
 * leaves behind. Commands enter through add(), which picks the pool by mode, while start(),
 * stop(), response() and setResult() act on the running state and the result. doRun() is the loop
 * itself and blocks its caller, so the one test that calls it leaves a stop pending first. The
 * remaining tests inspect the pump without entering the loop.
 */
#include "CommandPump.h"
#include "LoopCommandPool.h"
#include "MessageCatcher.h"
#include "OnceCommandPool.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QSharedPointer<Command> tagged(const QString& tag)
{
    // The remark holds the tag, which lets a test tell which command came out of a pool.
    return QSharedPointer<Command>::create(tag.toLatin1(), true, 1000, tag);
}

} // namespace

class TestCommandPump : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addRoutesByMode_data();
    void addRoutesByMode();
    void registersPoolModeMetaType();
    void startAndStopStates();
    void pendingStopEndsLoopAtOnce_data();
    void pendingStopEndsLoopAtOnce();
    void restartClearsStaleStop_data();
    void restartClearsStaleStop();
    void resetWritesLineAndEmptiesPools_data();
    void resetWritesLineAndEmptiesPools();
};

void TestCommandPump::addRoutesByMode_data()
{
    // The mode travels as a plain int so that rows can also carry 2 and -1, which must reach
    // neither pool.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("inOnce");
    QTest::addColumn<bool>("inLoop");
    QTest::newRow("pmOnce") << int(Pump::pmOnce) << true << false;
    QTest::newRow("pmLoop") << int(Pump::pmLoop) << false << true;
    QTest::newRow("2 adds nowhere") << 2 << false << false;
    QTest::newRow("-1 adds nowhere") << -1 << false << false;
}

void TestCommandPump::addRoutesByMode()
{
    QFETCH(int, mode);
    QFETCH(bool, inOnce);
    QFETCH(bool, inLoop);
    CommandPump pump(10);
    pump.add(tagged(QStringLiteral("A")), static_cast<Pump::PoolMode>(mode));
    // Both pools are asked in every row, so a command that lands in the wrong pool, or in both,
    // fails as well.
    QCOMPARE(!pump.oncePool()->getNextCommand().isNull(), inOnce);
    QCOMPARE(!pump.loopPool()->getNextCommand().isNull(), inLoop);
}

void TestCommandPump::registersPoolModeMetaType()
{
    CommandPump pump(10);
    // Looked up by name before qMetaTypeId gets a chance to register the type; the pump built
    // above must have done it.
    const int id = QMetaType::type("Pump::PoolMode");
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(id, qMetaTypeId<Pump::PoolMode>());
}

void TestCommandPump::startAndStopStates()
{
    CommandPump pump(25);
    QCOMPARE(pump.interval(), 25);
    QCOMPARE(pump.getRetryNum(), 3);
    QCOMPARE(pump.isRunning(), false);
    QCOMPARE(pump.result(), Pump::rrNone);

    pump.stop(); // not running: leaves the result alone
    QCOMPARE(pump.result(), Pump::rrNone);

    // A pause left from earlier must not survive a start, or the new run would begin halted.
    pump.setPause(true);
    QVERIFY(pump.start());
    QCOMPARE(pump.pause(), false);
    QCOMPARE(pump.isRunning(), true);
    // A second start on a running pump is refused and reports false.
    QVERIFY(!pump.start());

    // On a running pump the same call that did nothing above now records rrStop.
    pump.stop();
    QCOMPARE(pump.isRunning(), false);
    QCOMPARE(pump.result(), Pump::rrStop);
}

// The loop runs on this thread here: each row leaves a stop pending before doRun(), which
// must therefore return at once without releasing anything. A lost stop hangs the test.
void TestCommandPump::pendingStopEndsLoopAtOnce_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::newRow("stop after start") << QStringList{"start", "stop"};
    // The answer arrives after the stop and must not replace it, or the loop would carry on.
    QTest::newRow("answer after stop") << QStringList{"start", "stop", "success"};
    QTest::newRow("stop after a restart") << QStringList{"start", "stop", "start", "stop"};
    // The first answer falls into the second run and is followed by a stop; the last one comes too
    // late and must leave that stop standing.
    QTest::newRow("stop after a restart and a late answer")
        << QStringList{"start", "stop", "start", "success", "stop", "success"};
}

void TestCommandPump::pendingStopEndsLoopAtOnce()
{
    QFETCH(QStringList, ops);
    CommandPump pump(10);
    pump.add(tagged(QStringLiteral("A")), Pump::pmOnce);
    pump.add(tagged(QStringLiteral("L")), Pump::pmLoop);
    // Each start has to succeed, so a row needs a stop between two starts.
    for (const QString& op : ops) {
        if (op == QLatin1String("start"))
            QVERIFY(pump.start());
        else if (op == QLatin1String("stop"))
            pump.stop();
        else
            pump.response(Pump::rrSuccess);
    }
    // The spies are attached after the operations, so they count only what doRun() emits.
    QSignalSpy started(&pump, &CommandPump::started);
    QSignalSpy stoped(&pump, &CommandPump::stoped);
    QSignalSpy released(&pump, &CommandPump::nextCommand);
    pump.doRun();
    // Even a run that ends at once announces its beginning and its end, once each, although both
    // pools have a command to offer.
    QCOMPARE(started.count(), 1);
    QCOMPARE(stoped.count(), 1);
    QCOMPARE(released.count(), 0);
    // Nothing was taken from the pools.
    QCOMPARE(pump.oncePool()->getCurrentCommand()->remark().toString(), QStringLiteral("A"));
}

void TestCommandPump::restartClearsStaleStop_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::newRow("after stop") << QStringList{"start", "stop"};
    // As the loop leaves it after a communication time-out.
    QTest::newRow("after a time-out and stop") << QStringList{"start", "timeout", "stop"};
}

void TestCommandPump::restartClearsStaleStop()
{
    QFETCH(QStringList, ops);
    CommandPump pump(10);
    for (const QString& op : ops) {
        if (op == QLatin1String("start"))
            QVERIFY(pump.start());
        else if (op == QLatin1String("stop"))
            pump.stop();
        else
            pump.setResult(Pump::rrStop);
    }
    // Makes sure that the stale stop is really there; without it the check after the restart would
    // prove nothing.
    QCOMPARE(pump.result(), Pump::rrStop);
    QVERIFY(pump.start());
    // Only the absence of rrStop matters here, so the test does not tie the pump to a particular
    // starting result.
    QVERIFY(pump.result() != Pump::rrStop);
}

// The line is in the debug log only when that is asked for; a normal run stays quiet.
void TestCommandPump::resetWritesLineAndEmptiesPools_data()
{
    QTest::addColumn<int>("log");
    QTest::addColumn<int>("lines");
    QTest::newRow("scheduler debug on") << int(MessageCatcher::SchedulerDebugOn) << 1;
    QTest::newRow("default rules") << int(MessageCatcher::DefaultRules) << 0;
}

void TestCommandPump::resetWritesLineAndEmptiesPools()
{
    QFETCH(int, log);
    QFETCH(int, lines);
    CommandPump pump(10);
    pump.add(tagged(QStringLiteral("A")), Pump::pmOnce);
    pump.add(tagged(QStringLiteral("L")), Pump::pmLoop);
    // One release gives the loop pool a current command. Without it the check that reset() clears
    // the current command would pass even if nothing were cleared.
    QCOMPARE(pump.loopPool()->getNextCommand()->remark().toString(), QStringLiteral("L"));

    // Created right before the reset, whose log line it is to count.
    MessageCatcher catcher{MessageCatcher::Log(log)};
    pump.reset();
    QCOMPARE(catcher.lines(resetLine()).size(), lines);
    // The pools must be empty in both rows: the logging rules may decide about the line but not
    // about the reset.
    QVERIFY(pump.oncePool()->getNextCommand().isNull());
    QVERIFY(pump.loopPool()->getCurrentCommand().isNull());
    QVERIFY(pump.loopPool()->getNextCommand().isNull());
}

QTEST_GUILESS_MAIN(TestCommandPump)
#include "tst_commandpump.moc"
