// Built twice: against the program's scheduler and against libtaskwheel
// (EXPECT_LIBRARY_BEHAVIOUR), which counts any wake but a stop as an answer and resets
// its pools without a debug line. Only Command and CommandCtrl are used, as a user of the
// library sees them.
#include "Command.h"
#include "CommandCtrl.h"
#include "MessageCatcher.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

constexpr int NoAnswer = -1;
constexpr int Patience = 20000; // ms; only ever reached when something is broken
constexpr int LongWait = 60000; // ms; a command's time-out when its answer must not miss

#ifdef EXPECT_LIBRARY_BEHAVIOUR
constexpr bool libraryBuild = true;
#else
constexpr bool libraryBuild = false;
#endif

// A controller with a scripted performer: every released command is logged and answered
// from this thread as its script says (one entry per attempt; success when the script has
// run out).
class Harness : public QObject
{
public:
    Harness()
    {
        connect(&ctrl, &CommandCtrl::started, this, [this] { log << QStringLiteral("started"); });
        connect(&ctrl, &CommandCtrl::stoped, this, [this] { log << QStringLiteral("stoped"); });
        connect(&ctrl, &CommandCtrl::communicationTimeout, this,
                [this] { log << QStringLiteral("timeout"); });
        connect(&ctrl, &CommandCtrl::nextCommand, this, [this](QSharedPointer<Command> command) {
            const QString tag = command->remark().toString();
            sent << tag;
            log << tag;
            if (onRelease)
                onRelease(tag);
            int answer = Pump::rrSuccess;
            auto it = script.find(tag);
            if (it != script.end() && !it->isEmpty())
                answer = it->takeFirst();
            if (answer != NoAnswer)
                ctrl.response(static_cast<Pump::ResponseResult>(answer));
        });
    }

    QSharedPointer<Command> add(const QString& tag, Pump::PoolMode mode, int timeout = LongWait)
    {
        auto command = QSharedPointer<Command>::create(tag.toLatin1(), true, timeout, tag);
        ctrl.add(command, mode);
        return command;
    }

    QStringList sent;
    QStringList log;
    QHash<QString, QList<int>> script;
    std::function<void(const QString&)> onRelease;
    // Last, so it is destroyed (and stopped) before the members its receivers touch.
    CommandCtrl ctrl;
};

QList<int> answers(std::initializer_list<int> list)
{
    return QList<int>(list);
}

} // namespace

class TestCommandCtrl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void secondStartChangesNothing();
    void stopOnNeverStartedController();
    void releaseOrder_data();
    void releaseOrder();
    void onceCommandGoesBeforeNextLoopCommand();
    void retries_data();
    void retries();
    void stopWhileWaiting_data();
    void stopWhileWaiting();
    void restartRuns_data();
    void restartRuns();
    void pauseHoldsReleases();
    void pauseWhileAwaitedHoldsResend();
    void resetNextEmptiesPoolsOnSchedulerThread();
    void resetEmptiesPoolsOnCallerThread();
    void answersFromAnotherThread();
    void destroyController_data();
    void destroyController();
};

void TestCommandCtrl::defaults()
{
    CommandCtrl ctrl;
    QCOMPARE(ctrl.interval(), 10);
    QCOMPARE(ctrl.getRetryNum(), 3);
    QCOMPARE(ctrl.pause(), false);
    QCOMPARE(ctrl.result(), Pump::rrNone);

    ctrl.setPause(true);
    QVERIFY(ctrl.start());
    QCOMPARE(ctrl.pause(), false); // start lifts a pause
    ctrl.stop();
}

void TestCommandCtrl::secondStartChangesNothing()
{
    Harness h;
    QVERIFY(h.ctrl.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.log, QStringList{"started"}, Patience);
    QVERIFY(!h.ctrl.start());
    h.add(QStringLiteral("A"), Pump::pmOnce);
    QTRY_COMPARE_WITH_TIMEOUT(h.sent, QStringList{"A"}, Patience);
    h.ctrl.stop();
    QTRY_COMPARE_WITH_TIMEOUT(h.log, (QStringList{"started", "A", "stoped"}), Patience);
}

void TestCommandCtrl::stopOnNeverStartedController()
{
    Harness h;
    h.ctrl.stop(); // must neither block nor signal
    QCoreApplication::processEvents();
    QVERIFY(h.log.isEmpty());

    QVERIFY(h.ctrl.start());
    h.add(QStringLiteral("A"), Pump::pmOnce);
    QTRY_COMPARE_WITH_TIMEOUT(h.sent, QStringList{"A"}, Patience);
}

void TestCommandCtrl::releaseOrder_data()
{
    QTest::addColumn<QStringList>("once");
    QTest::addColumn<QStringList>("loop");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("exact"); // nothing may follow

    QTest::newRow("once before loop, loop cyclic")
        << QStringList{"A", "B"} << QStringList{"L1", "L2"}
        << QStringList{"A", "B", "L1", "L2", "L1", "L2", "L1"} << false;
    QTest::newRow("single loop command repeats")
        << QStringList{} << QStringList{"L"} << QStringList{"L", "L", "L"} << false;
    QTest::newRow("once commands go once each")
        << QStringList{"A", "B", "C"} << QStringList{} << QStringList{"A", "B", "C"} << true;
}

void TestCommandCtrl::releaseOrder()
{
    QFETCH(QStringList, once);
    QFETCH(QStringList, loop);
    QFETCH(QStringList, expected);
    QFETCH(bool, exact);

    Harness h;
    for (const QString& tag : once)
        h.add(tag, Pump::pmOnce);
    for (const QString& tag : loop)
        h.add(tag, Pump::pmLoop);
    QVERIFY(h.ctrl.start());
    QTRY_VERIFY_WITH_TIMEOUT(h.sent.size() >= expected.size(), Patience);
    if (exact)
        QTest::qWait(100); // ten idle passes: a repeat would show up here
    h.ctrl.stop();
    QCOMPARE(h.sent.mid(0, expected.size()), expected);
    if (exact)
        QCOMPARE(h.sent, expected);
}

void TestCommandCtrl::onceCommandGoesBeforeNextLoopCommand()
{
    Harness h;
    h.add(QStringLiteral("L1"), Pump::pmLoop);
    h.add(QStringLiteral("L2"), Pump::pmLoop);
    h.onRelease = [&h](const QString& tag) {
        if (tag == QLatin1String("L1") && !h.sent.contains(QStringLiteral("X")))
            h.add(QStringLiteral("X"), Pump::pmOnce);
    };
    QVERIFY(h.ctrl.start());
    QTRY_VERIFY_WITH_TIMEOUT(h.sent.size() >= 5, Patience);
    h.ctrl.stop();
    QCOMPARE(h.sent.mid(0, 5), (QStringList{"L1", "X", "L2", "L1", "L2"}));
}

// Once commands A and B follow the script, E closes the run; the run ends when E has been
// released or the loop gave up. The two builds differ where a wake other than a success
// or a stop comes in.
void TestCommandCtrl::retries_data()
{
    QTest::addColumn<QList<int>>("answersA");
    QTest::addColumn<QList<int>>("answersB");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("retryNum");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<QStringList>("afterRestart");

    const int wrong = Pump::rrNone;
    const int waiting = Pump::rrWaiting;
    const int ok = Pump::rrSuccess;

    QTest::newRow("answered at once")
        << answers({ok}) << answers({}) << LongWait << 3 << QStringList{"A", "B", "E"} << false
        << QStringList{};
    QTest::newRow("two time-outs, answered on the third attempt")
        << answers({NoAnswer, NoAnswer, ok}) << answers({}) << 1500 << 3
        << QStringList{"A", "A", "A", "B", "E"} << false << QStringList{};
    QTest::newRow("never answered: three attempts, then the loop ends")
        << answers({NoAnswer, NoAnswer, NoAnswer}) << answers({}) << 100 << 3
        << QStringList{"A", "A", "A"} << true << QStringList{"B", "E"};
    QTest::newRow("retryNum 1 gives up at once and keeps the command")
        << answers({NoAnswer}) << answers({}) << 100 << 1 << QStringList{"A"} << true
        << QStringList{"A", "B", "E"};
    QTest::newRow("retryNum 0 acts as 1")
        << answers({NoAnswer}) << answers({}) << 100 << 0 << QStringList{"A"} << true
        << QStringList{"A", "B", "E"};
    if (!libraryBuild) {
        QTest::newRow("two wrong wakes, answered on the third attempt")
            << answers({wrong, waiting, ok}) << answers({}) << LongWait << 3
            << QStringList{"A", "A", "A", "B", "E"} << false << QStringList{};
        QTest::newRow("three wrong wakes end the loop")
            << answers({wrong, wrong, wrong}) << answers({}) << LongWait << 3
            << QStringList{"A", "A", "A"} << true << QStringList{"B", "E"};
        QTest::newRow("misses count only in a row")
            << answers({wrong, wrong, ok}) << answers({wrong, wrong, ok}) << LongWait << 3
            << QStringList{"A", "A", "A", "B", "B", "B", "E"} << false << QStringList{};
    } else {
        QTest::newRow("two wrong wakes count as answers")
            << answers({wrong, waiting, ok}) << answers({}) << LongWait << 3
            << QStringList{"A", "B", "E"} << false << QStringList{};
        QTest::newRow("three wrong wakes count as answers")
            << answers({wrong, wrong, wrong}) << answers({}) << LongWait << 3
            << QStringList{"A", "B", "E"} << false << QStringList{};
        QTest::newRow("wrong wakes and time-outs")
            << answers({NoAnswer, wrong, NoAnswer}) << answers({NoAnswer, NoAnswer, NoAnswer})
            << 100 << 3 << QStringList{"A", "A", "B", "B", "B"} << true << QStringList{"E"};
    }
}

void TestCommandCtrl::retries()
{
    QFETCH(QList<int>, answersA);
    QFETCH(QList<int>, answersB);
    QFETCH(int, timeout);
    QFETCH(int, retryNum);
    QFETCH(QStringList, expected);
    QFETCH(bool, timedOut);
    QFETCH(QStringList, afterRestart);

    Harness h;
    h.script.insert(QStringLiteral("A"), answersA);
    h.script.insert(QStringLiteral("B"), answersB);
    h.add(QStringLiteral("A"), Pump::pmOnce, timeout);
    h.add(QStringLiteral("B"), Pump::pmOnce, timeout);
    h.add(QStringLiteral("E"), Pump::pmOnce);
    h.ctrl.setRetryNum(retryNum);
    QVERIFY(h.ctrl.start());

    if (!timedOut) {
        QTRY_VERIFY_WITH_TIMEOUT(h.sent.contains(QStringLiteral("E")), Patience);
        h.ctrl.stop();
        QTRY_COMPARE_WITH_TIMEOUT(h.log.last(), QStringLiteral("stoped"), Patience);
        QCOMPARE(h.sent, expected);
        QVERIFY(!h.log.contains(QStringLiteral("timeout")));
        return;
    }

    QTRY_VERIFY_WITH_TIMEOUT(h.log.contains(QStringLiteral("stoped")), Patience);
    QStringList expectedLog{"started"};
    expectedLog << expected << QStringLiteral("timeout") << QStringLiteral("stoped");
    QCOMPARE(h.log, expectedLog);

    // Ended by time-out: refused until stop(), then a fresh loop with the pools as they were.
    QVERIFY(!h.ctrl.start());
    QVERIFY(!h.ctrl.start());
    h.ctrl.stop();
    h.sent.clear();
    h.log.clear();
    QVERIFY(h.ctrl.start());
    QTRY_VERIFY_WITH_TIMEOUT(h.sent.contains(QStringLiteral("E")), Patience);
    h.ctrl.stop();
    QCOMPARE(h.sent, afterRestart);
}

void TestCommandCtrl::stopWhileWaiting_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("retryNum");
    QTest::newRow("first of three attempts, no time limit") << -1 << 3;
    QTest::newRow("last permitted attempt") << LongWait << 1;
}

void TestCommandCtrl::stopWhileWaiting()
{
    QFETCH(int, timeout);
    QFETCH(int, retryNum);

    Harness h;
    h.ctrl.setRetryNum(retryNum);
    h.script.insert(QStringLiteral("A"), answers({NoAnswer}));
    h.add(QStringLiteral("A"), Pump::pmLoop, timeout);
    bool stopReturned = false;
    h.onRelease = [&](const QString&) {
        h.ctrl.stop(); // blocks until the loop has left its wait
        stopReturned = true;
    };
    QVERIFY(h.ctrl.start());
    QTRY_VERIFY_WITH_TIMEOUT(stopReturned, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(h.log, (QStringList{"started", "A", "stoped"}), Patience);
    QTest::qWait(50);
    QVERIFY(!h.log.contains(QStringLiteral("timeout")));
}

// ops before the final start: "start", "stop", "startedThenStop" (stop once the loop runs).
// The final start must give a loop that releases, and one started() per run.
void TestCommandCtrl::restartRuns_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::newRow("stop right after start") << QStringList{"start", "stop"};
    QTest::newRow("stop while the loop runs") << QStringList{"start", "startedThenStop"};
    QTest::newRow("several quick runs")
        << QStringList{"start", "stop", "start", "stop", "start", "startedThenStop", "start", "stop"};
}

void TestCommandCtrl::restartRuns()
{
    QFETCH(QStringList, ops);
    Harness h;
    for (const QString& op : ops) {
        if (op == QLatin1String("start")) {
            QVERIFY(h.ctrl.start());
        } else if (op == QLatin1String("stop")) {
            h.ctrl.stop();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(h.log.count(QStringLiteral("started"))
                                         > h.log.count(QStringLiteral("stoped")),
                                     Patience);
            h.ctrl.stop();
        }
    }
    QCoreApplication::sendPostedEvents(&h.ctrl);
    QCoreApplication::sendPostedEvents(&h);
    QCOMPARE(h.log.count(QStringLiteral("started")), h.log.count(QStringLiteral("stoped")));
    const int runsBefore = h.log.count(QStringLiteral("started"));

    QVERIFY(h.ctrl.start());
    h.add(QStringLiteral("A"), Pump::pmOnce);
    QTRY_COMPARE_WITH_TIMEOUT(h.sent, QStringList{"A"}, Patience);
    h.ctrl.stop(); // a stop after the restart still ends this loop
    QTRY_COMPARE_WITH_TIMEOUT(h.log.last(), QStringLiteral("stoped"), Patience);
    QCOMPARE(h.log.count(QStringLiteral("started")), runsBefore + 1);
    QCOMPARE(h.log.count(QStringLiteral("stoped")), runsBefore + 1);
}

void TestCommandCtrl::pauseHoldsReleases()
{
    Harness h;
    QVERIFY(h.ctrl.start());
    h.ctrl.setPause(true);
    h.add(QStringLiteral("A"), Pump::pmOnce);
    QTest::qWait(150);
    QVERIFY(h.sent.isEmpty());
    h.ctrl.setPause(false);
    QTRY_COMPARE_WITH_TIMEOUT(h.sent, QStringList{"A"}, Patience);
}

// A pause set while an answer is awaited does not cut the wait short; a resend that is
// due waits for the pause to be lifted.
void TestCommandCtrl::pauseWhileAwaitedHoldsResend()
{
    Harness h;
    h.script.insert(QStringLiteral("A"), answers({Pump::rrNone}));
    h.add(QStringLiteral("A"), Pump::pmOnce);
    h.add(QStringLiteral("B"), Pump::pmOnce);
    h.onRelease = [&h](const QString& tag) {
        if (tag == QLatin1String("A") && h.sent.size() == 1)
            h.ctrl.setPause(true);
    };
    QVERIFY(h.ctrl.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.sent, QStringList{"A"}, Patience);
    QTest::qWait(150);
    QCOMPARE(h.sent, QStringList{"A"});
    h.ctrl.setPause(false);
    QTRY_VERIFY_WITH_TIMEOUT(h.sent.contains(QStringLiteral("B")), Patience);
    h.ctrl.stop();
    const QStringList expected = libraryBuild ? QStringList{"A", "B"} : QStringList{"A", "A", "B"};
    QCOMPARE(h.sent, expected);
    QVERIFY(!h.log.contains(QStringLiteral("timeout")));
}

// resetNext empties both pools at the next pass, on the scheduler thread; a resend that
// was due still goes out since the held command is not in a pool.
void TestCommandCtrl::resetNextEmptiesPoolsOnSchedulerThread()
{
    MessageCatcher catcher;
    Harness h;
    h.script.insert(QStringLiteral("A"), answers({Pump::rrNone}));
    h.add(QStringLiteral("A"), Pump::pmOnce);
    h.add(QStringLiteral("B"), Pump::pmOnce);
    h.add(QStringLiteral("L"), Pump::pmLoop);
    h.onRelease = [&h](const QString& tag) {
        if (tag == QLatin1String("A") && h.sent.size() == 1)
            h.ctrl.setResetNext(true);
    };
    QVERIFY(h.ctrl.start());
    if (!libraryBuild) {
        QTRY_COMPARE_WITH_TIMEOUT(catcher.lines(resetLine()).size(), 1, Patience);
        QVERIFY(catcher.lines(resetLine()).first().thread != QThread::currentThread());
        QTRY_COMPARE_WITH_TIMEOUT(h.sent, (QStringList{"A", "A"}), Patience);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(h.sent, QStringList{"A"}, Patience);
    }
    QTest::qWait(150); // B or L would be out within two passes had the pools survived
    h.ctrl.stop();
    const QStringList expected = libraryBuild ? QStringList{"A"} : QStringList{"A", "A"};
    QCOMPARE(h.sent, expected);
    QCOMPARE(catcher.lines(resetLine()).size(), libraryBuild ? 0 : 1);

    // The loop still runs with empty pools: a new command goes out.
    h.sent.clear();
    QVERIFY(h.ctrl.start());
    h.add(QStringLiteral("C"), Pump::pmOnce);
    QTRY_COMPARE_WITH_TIMEOUT(h.sent, QStringList{"C"}, Patience);
}

void TestCommandCtrl::resetEmptiesPoolsOnCallerThread()
{
    MessageCatcher catcher;
    Harness h;
    h.add(QStringLiteral("L"), Pump::pmLoop);
    h.add(QStringLiteral("A"), Pump::pmOnce);
    QVERIFY(h.ctrl.start());
    QTRY_VERIFY_WITH_TIMEOUT(h.sent.size() >= 3, Patience);

    // Answers come from this thread, so the loop is at most one release ahead of us.
    const int before = h.sent.size();
    h.ctrl.reset();
    const auto lines = catcher.lines(resetLine());
    QCOMPARE(lines.size(), libraryBuild ? 0 : 1);
    if (!libraryBuild)
        QCOMPARE(lines.first().thread, QThread::currentThread());
    QTest::qWait(150);
    QVERIFY2(h.sent.size() <= before + 1, qPrintable(h.sent.join(QLatin1Char(' '))));

    h.add(QStringLiteral("X"), Pump::pmOnce);
    QTRY_VERIFY_WITH_TIMEOUT(h.sent.contains(QStringLiteral("X")), Patience);
}

// The performer lives on a worker thread and answers there, as the HID transport does.
void TestCommandCtrl::answersFromAnotherThread()
{
    CommandCtrl ctrl;
    QThread worker;
    QObject performer;
    std::atomic<int> answered{0};
    performer.moveToThread(&worker);
    connect(&ctrl, &CommandCtrl::nextCommand, &performer,
            [&](QSharedPointer<Command>) {
                Q_ASSERT(QThread::currentThread() == &worker);
                ctrl.response(Pump::rrSuccess);
                ++answered;
            });
    QSignalSpy timeouts(&ctrl, &CommandCtrl::communicationTimeout);
    worker.start();
    ctrl.add(QSharedPointer<Command>::create(QByteArray("a"), true, LongWait, 1), Pump::pmLoop);
    ctrl.add(QSharedPointer<Command>::create(QByteArray("b"), true, LongWait, 2), Pump::pmLoop);
    QVERIFY(ctrl.start());
    QTRY_VERIFY_WITH_TIMEOUT(answered.load() >= 20, Patience);
    ctrl.stop();
    worker.quit();
    worker.wait();
    QCOMPARE(timeouts.count(), 0);
}

void TestCommandCtrl::destroyController_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("never started") << "never started";
    QTest::newRow("idle loop") << "idle";
    QTest::newRow("waiting for an answer without time limit") << "waiting";
    QTest::newRow("ended by time-out") << "timed out";
    QTest::newRow("stopped") << "stopped";
}

// The controller must end the loop and its thread before the pump goes; otherwise the
// thread's destructor aborts or the sanitizer sees the pump used after its deletion.
void TestCommandCtrl::destroyController()
{
    QFETCH(QString, state);
    auto h = std::make_unique<Harness>();
    QSharedPointer<Command> command;
    if (state == QLatin1String("waiting")) {
        h->script.insert(QStringLiteral("A"), answers({NoAnswer}));
        command = h->add(QStringLiteral("A"), Pump::pmOnce, -1);
    } else if (state == QLatin1String("timed out")) {
        h->ctrl.setRetryNum(1);
        h->script.insert(QStringLiteral("A"), answers({NoAnswer}));
        command = h->add(QStringLiteral("A"), Pump::pmOnce, 50);
    } else {
        command = h->add(QStringLiteral("A"), Pump::pmLoop);
    }

    if (state != QLatin1String("never started")) {
        QVERIFY(h->ctrl.start());
        QTRY_VERIFY_WITH_TIMEOUT(h->log.contains(QStringLiteral("started")), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(h->sent.contains(QStringLiteral("A")), Patience);
    }
    if (state == QLatin1String("timed out"))
        QTRY_VERIFY_WITH_TIMEOUT(h->log.contains(QStringLiteral("stoped")), Patience);
    if (state == QLatin1String("stopped"))
        h->ctrl.stop();

    QWeakPointer<Command> watch = command;
    command.clear();
    h.reset();
    // Pools, pump and loop have all let go of the command.
    QVERIFY(watch.isNull());
}

QTEST_GUILESS_MAIN(TestCommandCtrl)
#include "tst_commandctrl.moc"
