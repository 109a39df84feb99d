// Races start, stop, answers, pause, reset and resetNext against the running loop, round
// after round. A lost stop hangs the run (the CTest time-out catches it); a stale stop or
// a stale start shows up as a round without a release or with two loops.
#include "Command.h"
#include "CommandCtrl.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

int roundsFromEnvironment(int fallback)
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("ORVANTA_STRESS_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : fallback;
}

QSharedPointer<Command> makeCommand(const QString& tag, int timeout)
{
    return QSharedPointer<Command>::create(tag.toLatin1(), true, timeout, tag);
}

// Polls much finer than QTRY_VERIFY, which would dominate thousands of short rounds.
template<typename Predicate>
bool spinUntil(Predicate done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::usleep(100);
    }
    return true;
}

QtMessageHandler& quietHandlerTarget()
{
    static QtMessageHandler target = nullptr;
    return target;
}

} // namespace

class TestSchedulerStress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void raceAgainstTheLoop();
};

void TestSchedulerStress::raceAgainstTheLoop()
{
    const int rounds = roundsFromEnvironment(3000);
    // Thousands of resets would bury the report in their debug lines.
    const QtMessageHandler previousHandler = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type != QtDebugMsg && quietHandlerTarget())
                quietHandlerTarget()(type, context, text);
        });
    quietHandlerTarget() = previousHandler;
    struct RestoreHandler
    {
        QtMessageHandler handler;
        ~RestoreHandler() { qInstallMessageHandler(handler); }
    } restoreHandler{previousHandler};
    constexpr int probeEvery = 25;

    CommandCtrl ctrl;
    int started = 0;
    int stoped = 0;
    int timeouts = 0;
    int releases = 0;
    bool probeSeen = false;
    connect(&ctrl, &CommandCtrl::started, this, [&] { ++started; });
    connect(&ctrl, &CommandCtrl::stoped, this, [&] { ++stoped; });
    connect(&ctrl, &CommandCtrl::communicationTimeout, this, [&] { ++timeouts; });
    connect(&ctrl, &CommandCtrl::nextCommand, this, [&](QSharedPointer<Command> command) {
        ++releases;
        if (command->remark().toString() == QLatin1String("probe"))
            probeSeen = true;
    });

    // Answers from a thread of their own, at random moments and with random results.
    std::atomic<bool> done{false};
    std::atomic<int> answersSent{0};
    struct Joiner
    {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Joiner()
        {
            done.store(true);
            thread.join();
        }
    };
    std::thread answerer([&] {
        QRandomGenerator random(12345);
        while (!done.load()) {
            static const Pump::ResponseResult results[] = {Pump::rrSuccess, Pump::rrSuccess,
                                                           Pump::rrNone, Pump::rrWaiting};
            ctrl.response(results[random.bounded(4)]);
            ++answersSent;
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(300)));
        }
    });

    Joiner joiner{done, answerer};

    QRandomGenerator random(67890);
    for (int round = 0; round < rounds; ++round) {
        const int startedBefore = started;
        ctrl.setInterval(int(random.bounded(3)));
        // Every start must give a loop that runs, whatever the last round left behind (a
        // stop, a time-out, a pause). The probe goes into emptied pools before the start so
        // that no leftover command can end the loop before it.
        const bool probe = round % probeEvery == 0;
        if (probe) {
            ctrl.setResetNext(false); // a request left from the last round would take the probe
            ctrl.reset();
            ctrl.setRetryNum(1000000);
            probeSeen = false;
            ctrl.add(makeCommand(QStringLiteral("probe"), 60000), Pump::pmOnce);
        }
        QVERIFY2(ctrl.start(), qPrintable(QStringLiteral("round %1").arg(round)));
        if (probe) {
            QVERIFY2(spinUntil([&] { return probeSeen; }, 20000),
                     qPrintable(QStringLiteral("no release in round %1").arg(round)));
        }
        ctrl.setRetryNum(1 + int(random.bounded(3)));
        // Most rounds let the loop get going; the rest stop it before or while it starts.
        if (random.bounded(3) != 0)
            QVERIFY2(spinUntil([&] { return started > startedBefore; }, 20000),
                     qPrintable(QStringLiteral("no loop in round %1").arg(round)));

        const int actions = int(random.bounded(12));
        for (int a = 0; a < actions; ++a) {
            switch (random.bounded(10)) {
            case 0:
            case 1:
                ctrl.add(makeCommand(QStringLiteral("once"), int(random.bounded(4))), Pump::pmOnce);
                break;
            case 2:
                ctrl.add(makeCommand(QStringLiteral("loop"), int(random.bounded(4))), Pump::pmLoop);
                break;
            case 3:
                ctrl.setPause(random.bounded(2) == 0);
                break;
            case 4:
                ctrl.setResetNext(true);
                break;
            case 5:
                ctrl.reset();
                break;
            case 6:
                ctrl.response(Pump::rrSuccess);
                break;
            case 7:
                ctrl.response(Pump::rrStop); // ends the loop like a time-out does
                break;
            case 8:
                QCoreApplication::processEvents();
                break;
            default:
                QThread::usleep(random.bounded(500));
                break;
            }
        }
        ctrl.stop();
        QCoreApplication::sendPostedEvents(&ctrl);
        QCoreApplication::sendPostedEvents(this);

        // One loop per run at most, and each loop that began has ended.
        QVERIFY2(started - startedBefore <= 1, qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(started, stoped);
    }
    qInfo("%d rounds: %d loops, %d releases, %d communication time-outs, %d answers", rounds,
          started, releases, timeouts, answersSent.load());
}

QTEST_GUILESS_MAIN(TestSchedulerStress)
#include "tst_scheduler_stress.moc"
