// What idle running controllers cost: both schedulers of an open link wake every 10 ms
// with empty pools. Prints the process's CPU time per second of wall time.
//   bench_scheduler_idle [seconds per measurement, default 3]
// The bare sleeper line shows what the machine charges for the wake-ups alone.
#include "CommandCtrl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1.0e6;
}

// Runs the event loop for the given time with `controllers` started controllers and
// returns CPU milliseconds per wall second.
double measure(int controllers, int seconds)
{
    std::vector<std::unique_ptr<CommandCtrl>> ctrls;
    for (int i = 0; i < controllers; ++i) {
        ctrls.push_back(std::make_unique<CommandCtrl>());
        ctrls.back()->start();
    }
    // Let the threads start before the clock runs.
    QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    qApp->exec();

    QElapsedTimer wall;
    const double cpuBefore = processCpuMs();
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    qApp->exec();
    const double cpu = processCpuMs() - cpuBefore;
    const double wallMs = double(wall.nsecsElapsed()) / 1.0e6;

    for (auto& ctrl : ctrls)
        ctrl->stop();
    return cpu / (wallMs / 1000.0);
}

// Reference: a bare thread that only sleeps the same interval in a loop. What a wake-up
// costs depends much on the machine; the controller should add little to this.
double measureBareSleeper(int intervalMs, int seconds)
{
    std::atomic<bool> done{false};
    std::thread sleeper([&] {
        while (!done.load())
            QThread::msleep(static_cast<unsigned long>(intervalMs));
    });
    QThread::msleep(200);
    QElapsedTimer wall;
    const double cpuBefore = processCpuMs();
    wall.start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const double cpu = processCpuMs() - cpuBefore;
    const double wallMs = double(wall.nsecsElapsed()) / 1.0e6;
    done.store(true);
    sleeper.join();
    return cpu / (wallMs / 1000.0);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;

    const int interval = CommandCtrl().interval();
    std::printf("idle scheduler, interval %d ms, %d s per measurement\n", interval, seconds);
    const double base = measure(0, seconds);
    std::printf("  no controller:  %7.3f ms CPU per s\n", base);
    std::printf("  bare sleeper:   %7.3f ms CPU per s (a thread that only sleeps %d ms)\n",
                measureBareSleeper(interval, seconds), interval);
    for (int n : {1, 2}) {
        const double cost = measure(n, seconds);
        std::printf("  %d controller%s %7.3f ms CPU per s (%.3f above no controller)\n", n,
                    n == 1 ? ": " : "s:", cost, cost - base);
    }
    return 0;
}
