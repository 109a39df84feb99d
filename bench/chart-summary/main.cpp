// The chart's series with ten million readings, without the window:
// - appending: the cost per point in a series of 1,000 and at the end of one of 10 million
//   (and the slowest batch of 1,000 anywhere, where a new block or level is allocated);
// - memory: resident bytes per point, and what the series says it holds;
// - redrawing: the points to draw for the visible range on a 1,000-pixel axis, handed to a
//   QCustomPlot graph and drawn (offscreen), for the whole range and two zoom levels;
//   the value range of the visible keys from the summary (what fitting reads);
// - the window's chart widget (ChartPlot, an opaque paint buffer) against the library's
//   own widget, the same points redrawn by each in turn;
// - for comparison, the chart library drawing all points itself.
//
//   bench_chart_summary [points]      (default 10000000)

#include "ChartPlot.h"
#include "PointSeries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <qcustomplot.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// A reading every 10 ms; the values drift slowly with noise, a spike and a gap now and then.
double keyOf(qint64 i)
{
    return 1.7e9 + double(i) * 0.01;
}

// Values come from a table, so that making them costs next to nothing beside appending.
struct Values
{
    std::vector<double> table;

    explicit Values(QRandomGenerator &random)
    {
        for (int i = 0; i < 65536; ++i)
            table.push_back(1000 + 300 * std::sin(i / 1e4) + random.bounded(10.0));
        table[5] = std::nan("");
        table[11] = 5000;
    }
    double operator()(qint64 i) const { return table[size_t(i & 65535)]; }
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 n = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10000000;
    QRandomGenerator random(1);
    const Values valueOf(random);
    QElapsedTimer t;

    // Appending to a short series, many times over for a stable figure.
    std::vector<double> small;
    for (int round = 0; round < 50; ++round) {
        PointSeries series;
        t.start();
        for (qint64 i = 0; i < 1000; ++i)
            series.append(keyOf(i), valueOf(i));
        small.push_back(double(t.nsecsElapsed()) / 1000);
    }

    // And to one long series, timed per batch of 1,000.
    const double residentBefore = residentBytes();
    PointSeries series;
    std::vector<double> batches;
    QElapsedTimer whole;
    whole.start();
    for (qint64 i = 0; i < n;) {
        const qint64 stop = std::min(n, i + 1000);
        t.start();
        for (; i < stop; ++i)
            series.append(keyOf(i), valueOf(i));
        batches.push_back(double(t.nsecsElapsed()) / 1000);
    }
    const double appendSeconds = double(whole.nsecsElapsed()) / 1e9;
    const double resident = residentBytes() - residentBefore;
    const std::vector<double> last(batches.end() - std::min<size_t>(100, batches.size()),
                                   batches.end());
    std::printf("append at 1000 points: %.1f ns/point (median of 50 series)\n", median(small));
    std::printf("append per tenth of the series:");
    for (int tenth = 0; tenth < 10; ++tenth) {
        const size_t a = batches.size() * size_t(tenth) / 10;
        const size_t b = batches.size() * size_t(tenth + 1) / 10;
        std::printf(" %.1f", median(std::vector<double>(batches.begin() + a, batches.begin() + b)));
    }
    std::printf(" ns/point (median batch)\n");
    std::vector<double> ordered = batches;
    std::sort(ordered.begin(), ordered.end());
    std::printf("append at %lld points: %.1f ns/point (median of the last %zu batches of 1000), "
                "slowest batch %.1f us, 99.9th percentile %.1f us, all %lld in %.2f s\n",
                n, median(last), last.size(), ordered.back(),
                ordered[size_t(double(ordered.size() - 1) * 0.999)], n, appendSeconds);
    std::printf("memory: %.1f bytes/point resident, %.1f bytes/point held (16 for key and "
                "value)\n",
                resident / double(n), double(series.memoryBytes()) / double(n));
    std::fflush(stdout);

    // A chart whose axis rect is 1,000 pixels wide.
    QCustomPlot plot;
    QCPGraph *graph = plot.addGraph();
    plot.resize(1200, 600);
    plot.show();
    QCoreApplication::processEvents();
    plot.replot();
    plot.resize(1000 + plot.width() - plot.axisRect()->width(), 600);
    QCoreApplication::processEvents();
    plot.replot();
    const int pixels = plot.axisRect()->width();

    double lowestKey = 0, highestKey = 0;
    series.keyRange(lowestKey, highestKey);
    const double whole_span = highestKey - lowestKey;
    QVector<QCPGraphData> points;
    for (double share : {1.0, 0.1, 0.0001}) {
        std::vector<double> decimate, handOver, draw, total, fit;
        int drawn = 0;
        qint64 inRange = 0;
        for (int round = 0; round < 40; ++round) {
            // Panned a little every time, as while dragging.
            const double width = whole_span * share;
            const double lower = lowestKey + (whole_span - width) * random.generateDouble();
            QElapsedTimer step;
            step.start();
            series.plotPoints(lower, lower + width, pixels, points);
            const double a = double(step.nsecsElapsed()) / 1e6;
            graph->data()->set(points, true);
            plot.xAxis->setRange(lower, lower + width);
            const double b = double(step.nsecsElapsed()) / 1e6;
            plot.replot(QCustomPlot::rpImmediateRefresh);
            const double c = double(step.nsecsElapsed()) / 1e6;
            decimate.push_back(a);
            handOver.push_back(b - a);
            draw.push_back(c - b);
            total.push_back(c);
            drawn = points.size();
            inRange = series.count(lower, lower + width);

            step.start();
            const ValueSpan values = series.valueSpan(lower, lower + width);
            fit.push_back(double(step.nsecsElapsed()) / 1e3);
            if (values.isEmpty())
                return 1;
        }
        std::printf("redraw %lld points in range on %d px: median %.2f ms, slowest %.2f ms "
                    "(points to draw %.2f ms, handing over %.2f ms, drawing %.2f ms), %d points "
                    "drawn; value range of the visible keys %.1f us\n",
                    inRange, pixels, median(total), *std::max_element(total.begin(), total.end()),
                    median(decimate), median(handOver), median(draw), drawn, median(fit));
        std::fflush(stdout);
    }

    // The window's chart widget against the library's own: the same points, redrawn by
    // each in turn, so that the machine's load weighs on both alike.
    {
        ChartPlot window;
        window.addGraph();
        window.resize(plot.size());
        window.show();
        QCoreApplication::processEvents();
        window.yAxis->setRange(plot.yAxis->range());
        QCustomPlot *const plots[] = {&plot, &window};
        std::vector<double> draw[2];
        const double width = whole_span * 0.1;
        int drawn = 0;
        for (int round = 0; round < 40; ++round) {
            const double lower = lowestKey + (whole_span - width) * random.generateDouble();
            series.plotPoints(lower, lower + width, pixels, points);
            drawn = points.size();
            for (int which = 0; which < 2; ++which) {
                plots[which]->graph(0)->data()->set(points, true);
                plots[which]->xAxis->setRange(lower, lower + width);
                t.start();
                plots[which]->replot(QCustomPlot::rpImmediateRefresh);
                draw[which].push_back(double(t.nsecsElapsed()) / 1e6);
            }
        }
        std::printf("window widget redraw, %d points drawn on %dx%d px, in turn with the "
                    "library's widget: median %.2f ms, the library's %.2f ms\n",
                    drawn, window.width(), window.height(), median(draw[1]), median(draw[0]));
        std::fflush(stdout);
    }

    // The library given every point, as the chart was before.
    {
        QVector<QCPGraphData> all;
        all.reserve(int(n));
        for (qint64 i = 0; i < n; ++i)
            all.append(QCPGraphData(series.key(i), series.value(i)));
        graph->data()->set(all, true);
        all = QVector<QCPGraphData>();
        plot.xAxis->setRange(lowestKey, highestKey);
        std::vector<double> draw;
        for (int round = 0; round < 5; ++round) {
            t.start();
            plot.replot(QCustomPlot::rpImmediateRefresh);
            draw.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("library drawing all %lld points itself: median %.1f ms\n", n, median(draw));
    }
    return 0;
}
