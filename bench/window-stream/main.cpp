// The whole road into the real window, shown on the offscreen platform with the default
// settings (every reading is recorded: panel, table row, chart point), fed by the virtual
// instrument. Four cases:
//   res100     a report every 10 ms packed with RES readings (about 350 frames/s)
//   ir1000     a report every 1 ms packed with IR readings, the most a full-speed USB
//              interrupt endpoint delivers
//   mixed1000  as ir1000, but the mode changes on every frame
//   flood      reports offered as fast as they are read: the backlog must stay bounded
//              and what has to be dropped is counted
// After a warm-up each case measures for the given time:
//   - reports read per second, records that reached the window per second;
//   - backlog: reports the instrument had due but the reader had not yet taken (the
//     virtual instrument keeps late reports), records still queued for the window when
//     the link is closed, reports the transport dropped;
//   - process CPU time (all threads) as a share of one core and per record, and the GUI
//     thread's share;
//   - peak resident memory of the process, and its growth per recorded row, and by part:
//     the table's row keys, the chart series, the table's row header (Qt keeps an 8-byte
//     item per row: counted, not measured) and the rest (store, caches, heap), with the
//     heap's bytes in use and the free bytes it keeps.
//
//   bench_window_stream [seconds] [case ...]      (default 30, every case; flood 5 at most)

#include "ChartSeries.h"
#include "DMMData.h"
#include "DataModel.h"
#include "LocalZone.h"
#include "MyDMM.h"
#include "TemplateWindow.h"
#include "TimeChart.h"
#include "VirtualInstrument.h"
#include "WindowBench.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <qcustomplot.h>

#include <ctime>
#include <malloc.h>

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

// A line of /proc/self/status in MiB, e.g. "VmHWM".
double statusMiB(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

struct Case
{
    const char *name;
    double periodMs; // 0: as fast as read
    QString scenario;
    // Seconds at most: the flood records some 40,000 rows a second, and keeping them all is
    // what costs memory there, not the backlog.
    int maxSeconds = 0;
};

QString packed(int intervalMs, const QString &frames)
{
    return QStringLiteral("packing full\ninterval %1\nrepeat forever\n%2end\n")
        .arg(intervalMs)
        .arg(frames);
}

const QString irFrames = QStringLiteral(
    "live IR vset=500 vout=498 res=25.0GΩ lc=20.0nA testing=1 irTime=00:01\n"
    "live IR vset=500 vout=499 res=25.1GΩ lc=19.9nA testing=1 irTime=00:02\n"
    "live IR vset=500 vout=500 res=25.2GΩ lc=19.8nA testing=1 irTime=00:03\n");

QList<Case> allCases()
{
    return {
        {"res100", 10.0,
         packed(10, QStringLiteral("live RES res=0.52 testing=1\n"
                                   "live RES res=0.51 testing=1\n"
                                   "live RES res=0.53 testing=1\n"))},
        {"ir1000", 1.0, packed(1, irFrames)},
        {"mixed1000", 1.0,
         packed(1, QStringLiteral(
                       "live IR vset=500 vout=498 res=25.0GΩ lc=20.0nA testing=1 irTime=00:01\n"
                       "live RES res=0.52 testing=1\n"
                       "live CAP cap=0.25uF vset=500 testing=1\n"
                       "live COMP vset=500 vout=480 resComp=100M res=400MΩ lc=1.25uA "
                       "result=none testing=1\n"
                       "live VOLT volt=230 acdc=AC\n"))},
        {"flood", 0.0, packed(0, irFrames), 5},
    };
}

int runCase(const Case &c, int seconds)
{
    constexpr int WarmUpMs = 2000;
    QString error;
    if (!VirtualInstrument::useScenarioText(c.scenario, &error)) {
        QTextStream(stderr) << c.name << ": " << error << '\n';
        return 1;
    }
    VirtualInstrument::resetStats();

    TemplateWindow window;
    // As the program runs: with its session store, which keeps the rows the tables show.
    if (!window.openStore(QDir::current().filePath(QStringLiteral("%1.sqlite").arg(QLatin1String(c.name))))) {
        QTextStream(stderr) << c.name << ": the store did not open\n";
        return 1;
    }
    MyDMM *dmm = bench::showWindow(window);
    auto *table = window.findChild<QTableView *>(QStringLiteral("tv1"));
    auto *plot = window.findChild<QCustomPlot *>(QStringLiteral("plot1"));

    qint64 records = 0;
    QObject::connect(dmm, &MyDMM::updateLiveData, [&records] { ++records; });
    quint64 dropped = 0;
    QObject::connect(dmm, &MyDMM::reportsDropped, [&dropped](quint64 total) { dropped = total; });
    QElapsedTimer sinceOpen;
    QObject::connect(dmm, &MyDMM::opened, [&sinceOpen] {
        if (!sinceOpen.isValid())
            sinceOpen.start();
    });

    window.findChild<QAction *>(QStringLiteral("actionStart"))->trigger();
    if (!dmm->actived()) {
        QTextStream(stderr) << c.name << ": the link did not open\n";
        return 1;
    }
    runFor(WarmUpMs);

    if (c.maxSeconds > 0)
        seconds = qMin(seconds, c.maxSeconds);
    // The parts' heap bytes; the table and the chart show the same live model.
    auto *chart = window.findChild<TimeChart *>();
    auto partBytes = [table, chart](double &keys, double &points) {
        const auto *model = qobject_cast<const DataModel *>(table->model());
        keys = model ? double(model->keyBytes()) : 0.0;
        points = chart && chart->series() ? double(chart->series()->memoryBytes()) : 0.0;
    };
    double keys0 = 0;
    double points0 = 0;
    partBytes(keys0, points0);
    const struct mallinfo2 heap0 = mallinfo2();
    const double rss0 = statusMiB("VmRSS");
    const int rows0 = table->model()->rowCount();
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
    const qint64 behind =
        c.periodMs > 0
            ? qint64(sinceOpen.nsecsElapsed() / 1e6 / c.periodMs) - VirtualInstrument::stats(0).reports
            : 0;
    const double peak = statusMiB("VmHWM");
    const double rssEnd = statusMiB("VmRSS");
    const struct mallinfo2 heap1 = mallinfo2();
    double keys1 = 0;
    double points1 = 0;
    partBytes(keys1, points1);

    // Close the link and count the records that were still on their way to the window.
    window.findChild<QAction *>(QStringLiteral("actionStart"))->trigger();
    const qint64 atClose = records;
    runFor(1000);
    const qint64 queued = records - atClose;

    QTextStream out(stdout);
    const QString sent = c.periodMs > 0 ? QString::asprintf("%.1f", 1000.0 / c.periodMs)
                                        : QStringLiteral("as fast as read");
    out << QString::asprintf("%s: measured %.1f s after %d ms warm-up\n", c.name, elapsed, WarmUpMs);
    out << QString::asprintf("%s: reports read: %.1f /s (the instrument sends %s /s)\n", c.name,
                             reports / elapsed, qPrintable(sent));
    out << QString::asprintf("%s: records taken by the window: %.1f /s\n", c.name, taken / elapsed);
    out << QString::asprintf("%s: backlog: %lld reports due but not read at the end, %lld records "
                             "queued for the window at close, %llu reports dropped\n",
                             c.name, qMax<qint64>(0, behind), queued,
                             static_cast<unsigned long long>(dropped));
    out << QString::asprintf("%s: CPU: %.3f of one core, %.1f us per record; GUI thread %.3f, "
                             "%.1f us per record\n",
                             c.name, cpu / elapsed, taken ? 1e6 * cpu / taken : 0.0, gui / elapsed,
                             taken ? 1e6 * gui / taken : 0.0);
    const int rows = table->model()->rowCount();
    out << QString::asprintf("%s: memory: peak RSS %.0f MiB, %.0f bytes per recorded row above "
                             "the start\n",
                             c.name, peak, rows > rows0 ? (peak - rss0) * 1048576.0 / (rows - rows0) : 0.0);
    out << QString::asprintf("%s: memory: resident %.0f MiB at the end, %.1f bytes per recorded row "
                             "above the start\n",
                             c.name, rssEnd,
                             rows > rows0 ? (rssEnd - rss0) * 1048576.0 / (rows - rows0) : 0.0);
    if (rows > rows0) {
        const double added = rows - rows0;
        const double keys = (keys1 - keys0) / added;
        const double points = (points1 - points0) / added;
        constexpr double header = 8.0;
        const double all = (rssEnd - rss0) * 1048576.0 / added;
        out << QString::asprintf("%s: memory by part, per recorded row: row keys %.2f B, chart series "
                                 "%.2f B, row header %.0f B (counted), the rest %.1f B\n",
                                 c.name, keys, points, header, all - keys - points - header);
        // In use: what the program holds (mapped blocks included); free: kept by malloc.
        const double used = (double(heap1.uordblks + heap1.hblkhd) - double(heap0.uordblks + heap0.hblkhd)) / added;
        const double kept = (double(heap1.fordblks) - double(heap0.fordblks)) / added;
        out << QString::asprintf("%s: heap per recorded row: %.1f B more in use, %.1f B more free "
                                 "but kept\n",
                                 c.name, used, kept);
    }
    out << QString::asprintf("%s: table rows %d, chart points %d\n", c.name,
                             rows, plot->graph(0)->data()->size());
    out.flush();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program starts: each record's local time would otherwise look at the zone
    // file on disk again, a cost the window never pays.
    LocalZone::pinSystemZone();
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    bench::setUpWindowIdentity();
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    QStringList chosen;
    for (int i = 2; i < argc; ++i)
        chosen << QString::fromLocal8Bit(argv[i]);

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    int status = 0;
    for (const Case &c : allCases()) {
        if (chosen.isEmpty() || chosen.contains(QLatin1String(c.name)))
            status |= runCase(c, seconds);
    }
    return status;
}
