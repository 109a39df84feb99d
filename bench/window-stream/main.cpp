// The whole road at the link's top speed: the virtual instrument plays full-rate.scn (a
// full 64-byte report every 10 ms, live IR readings packed back to back) into the real
// window, shown on the offscreen platform, with the default settings (every reading is
// recorded: panel, table row, chart point). After a warm-up it measures for the given
// time:
//   - records per second that reached the window, and reports per second read;
//   - backlog: reports the instrument had due but the reader had not yet taken (the
//     virtual instrument keeps late reports rather than dropping them), and records
//     still queued for the window when the link is closed;
//   - process CPU time per record (all threads: reader, schedulers, window, painting),
//     and the share of the GUI thread, which runs the link's decoding and the window.
//
//   bench_window_stream [seconds]      (default 30)

#include "DMMData.h"
#include "MyDMM.h"
#include "TemplateWindow.h"
#include "VirtualInstrument.h"
#include "WindowBench.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <qcustomplot.h>

#include <ctime>

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    bench::setUpWindowIdentity();
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    constexpr int WarmUpMs = 2000;
    constexpr double ReportPeriodMs = 10.0;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QString error;
    if (!VirtualInstrument::useBuiltinScenario(QStringLiteral("full-rate.scn"), &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }

    TemplateWindow window;
    MyDMM *dmm = bench::showWindow(window);
    auto *table = window.findChild<QTableView *>(QStringLiteral("tv1"));
    auto *plot = window.findChild<QCustomPlot *>(QStringLiteral("plot1"));

    qint64 records = 0;
    QObject::connect(dmm, &MyDMM::updateLiveData, [&records] { ++records; });
    QElapsedTimer sinceOpen;
    QObject::connect(dmm, &MyDMM::opened, [&sinceOpen] {
        if (!sinceOpen.isValid())
            sinceOpen.start();
    });

    window.findChild<QAction *>(QStringLiteral("actionStart"))->trigger();
    if (!dmm->actived()) {
        QTextStream(stderr) << "the link did not open\n";
        return 1;
    }
    runFor(WarmUpMs);

    const qint64 records0 = records;
    const qint64 reports0 = VirtualInstrument::stats(0).reports;
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double gui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0;
    const qint64 taken = records - records0;
    const qint64 reports = VirtualInstrument::stats(0).reports - reports0;
    const qint64 due = qint64(sinceOpen.nsecsElapsed() / 1e6 / ReportPeriodMs);
    const qint64 behind = due - VirtualInstrument::stats(0).reports;

    // Close the link and count the records that were still on their way to the window.
    window.findChild<QAction *>(QStringLiteral("actionStart"))->trigger();
    const qint64 atClose = records;
    runFor(1000);
    const qint64 queued = records - atClose;

    QTextStream out(stdout);
    out << QString::asprintf("measured %.1f s after %d ms warm-up\n", elapsed, WarmUpMs);
    out << QString::asprintf("reports read: %.1f /s (the instrument sends %.1f /s)\n",
                             reports / elapsed, 1000.0 / ReportPeriodMs);
    out << QString::asprintf("records taken by the window: %.1f /s\n", taken / elapsed);
    out << QString::asprintf("backlog: %lld reports due but not read at the end, %lld records "
                             "queued for the window at close\n",
                             qMax<qint64>(0, behind), queued);
    out << QString::asprintf("CPU: %.1f %% of one core, %.1f us per record; GUI thread %.1f %%, "
                             "%.1f us per record\n",
                             100.0 * cpu / elapsed, taken ? 1e6 * cpu / taken : 0.0,
                             100.0 * gui / elapsed, taken ? 1e6 * gui / taken : 0.0);
    out << QString::asprintf("table rows %d, chart points %d\n", table->model()->rowCount(),
                             plot->graph(0)->data()->size());
    return 0;
}
