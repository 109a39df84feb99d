// The cost of one recorded live reading when the chart already holds N points: the real
// window, shown on the offscreen platform, gets readings exactly as the instrument link
// delivers them (MyDMM::updateLiveData). For each N it prints the median and mean time
// of the reading itself (panel, table row, chart point, axis fitting) and of the reading
// followed by the repaint it causes (the queued chart replot and the table). For
// comparison it also times the library's own value-axis fitting over all N points,
// which is what refitting from scratch after every reading would cost.
//
//   bench_chart_append [points...]      (default 1000 100000 1000000)

#include "DMMData.h"
#include "MyDMM.h"
#include "TemplateWindow.h"
#include "WindowBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QSharedPointer<DMMData> makeRecord(qint64 i, const QDateTime &start)
{
    static const QString ohm = QString::fromUtf8("GΩ");
    auto r = QSharedPointer<DMMDataIR>::create();
    r->mode = DMMData::dmIR;
    r->testing = true;
    r->dateTime = start.addMSecs(i * 10);
    const double res = 1.0 + double(i % 9000) / 100.0;
    r->res = {QString::number(res, 'f', 2), res, ohm};
    r->lc = {QStringLiteral("0.50"), 0.5, QStringLiteral("nA")};
    r->vset = {QStringLiteral("500"), 500, QStringLiteral("V")};
    r->vout = {QStringLiteral("498"), 498, QStringLiteral("V")};
    r->dar = {QStringLiteral("1.45"), 1.45, QString()};
    r->pi = {QStringLiteral("2.31"), 2.31, QString()};
    r->irTime = quint16(((i / 60) % 256) << 8 | (i % 60));
    return r;
}

struct Stats
{
    double medianUs = 0;
    double meanUs = 0;
};

Stats summarize(std::vector<qint64> ns)
{
    Stats s;
    if (ns.empty())
        return s;
    std::sort(ns.begin(), ns.end());
    s.medianUs = ns[ns.size() / 2] / 1000.0;
    qint64 sum = 0;
    for (qint64 v : ns)
        sum += v;
    s.meanUs = double(sum) / ns.size() / 1000.0;
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    bench::setUpWindowIdentity();

    QList<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toLongLong();
    if (sizes.isEmpty())
        sizes = {1000, 100000, 1000000};

    // The window reads and writes options.ini in the working directory.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    QTextStream out(stdout);
    out << "points_on_chart  reading_median_us  reading_mean_us  with_repaint_median_us"
           "  with_repaint_mean_us  library_full_fit_us  prefill_s\n";
    out.flush();

    constexpr int Measured = 2000;
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    for (qint64 n : sizes) {
        TemplateWindow window;
        MyDMM *dmm = bench::showWindow(window);
        auto *plot = window.findChild<QCustomPlot *>(QStringLiteral("plot1"));

        QElapsedTimer prefill;
        prefill.start();
        qint64 i = 0;
        for (; i < n; ++i) {
            emit dmm->updateLiveData(makeRecord(i, start));
            if (i % 10000 == 0)
                app.processEvents();
        }
        app.processEvents();
        const double prefillSeconds = prefill.nsecsElapsed() / 1e9;

        std::vector<qint64> reading;
        std::vector<qint64> withRepaint;
        QElapsedTimer t;
        for (int k = 0; k < Measured; ++k, ++i) {
            const QSharedPointer<DMMData> record = makeRecord(i, start);
            t.start();
            emit dmm->updateLiveData(record);
            const qint64 slot = t.nsecsElapsed();
            app.processEvents();
            withRepaint.push_back(t.nsecsElapsed());
            reading.push_back(slot);
        }
        auto *table = window.findChild<QTableView *>(QStringLiteral("tv1"));
        if (table->model()->rowCount() != int(i)) {
            std::fprintf(stderr, "table holds %d rows, expected %lld\n",
                         table->model()->rowCount(), i);
            return 1;
        }

        // Refitting from scratch: the library scans every point. The chart's graph holds
        // only what it draws, so the points go to a graph of their own.
        QCPGraph *all = plot->addGraph();
        for (qint64 k = 0; k < i; ++k)
            all->addData(double(k), 1.0 + double(k % 9000) / 100.0);
        std::vector<qint64> full;
        for (int k = 0; k < 20; ++k) {
            t.start();
            all->rescaleValueAxis(false, false);
            all->valueAxis()->scaleRange(1.1);
            full.push_back(t.nsecsElapsed());
        }
        plot->removeGraph(all);

        const Stats a = summarize(reading);
        const Stats b = summarize(withRepaint);
        const Stats c = summarize(full);
        out << QString::asprintf("%15lld  %17.1f  %15.1f  %22.1f  %20.1f  %19.1f  %9.1f\n", n,
                                 a.medianUs, a.meanUs, b.medianUs, b.meanUs, c.medianUs,
                                 prefillSeconds);
        out.flush();
        window.close();
    }
    return 0;
}
