/*
 * Checks that a reading with a gap on either side still shows on the chart, as a dot. One test
 * feeds point lists straight to the search for isolated points and compares the indices it
 * returns. The others render a plot to an image through one shared helper and look for blue pixels
 * at the readings' positions, against a plain library graph or with the line style switched off.
 */
#include "ChartGraph.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

const double Gap = std::numeric_limits<double>::quiet_NaN();

// key, value pairs; a value of Gap is a reading the chart cannot place.
const QVector<double> Keys{0, 1, 2, 3, 4, 5, 6, 7};
// Keys 0 and 5 stand alone between gaps or the end of the data, while keys 2 and 3 are neighbours
// and form the only line.
const QVector<double> Values{5, Gap, 2, 3, Gap, 4, Gap, Gap};

// Range and size are fixed so that two plots map a reading to the same pixel and their images can
// be compared. Call it before coordsToPixels, which depends on both.
QImage drawn(QCustomPlot &plot, QCPGraph *graph)
{
    graph->setData(Keys, Values);
    plot.xAxis->setRange(-1, 8);
    plot.yAxis->setRange(0, 6);
    plot.resize(400, 300);
    plot.replot();
    return plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the graph's blue pen shows within two pixels of (x, y).
bool blueNear(const QImage &image, const QPointF &at)
{
    // A 5 by 5 pixel search absorbs rounding and antialiasing.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = image.pixelColor(int(std::lround(at.x())) + dx, int(std::lround(at.y())) + dy);
            if (c.blue() > 200 && c.red() < 120 && c.green() < 120)
                return true;
        }
    }
    return false;
}

} // namespace

class TestChartGraph : public QObject
{
    Q_OBJECT

private slots:
    void lonePoints_data()
    {
        QTest::addColumn<QVector<QPointF>>("lines");
        QTest::addColumn<QVector<int>>("lone");
        const QPointF gap(Gap, Gap);
        const QPointF gapInY(3, Gap);
        QTest::newRow("nothing") << QVector<QPointF>{} << QVector<int>{};
        QTest::newRow("the only point") << QVector<QPointF>{{1, 1}} << QVector<int>{0};
        QTest::newRow("a line") << QVector<QPointF>{{1, 1}, {2, 2}, {3, 1}} << QVector<int>{};
        QTest::newRow("gaps around") << QVector<QPointF>{gap, {1, 1}, gap} << QVector<int>{1};
        QTest::newRow("at both ends")
            << QVector<QPointF>{{1, 1}, gap, {2, 2}, {3, 3}, gap, {4, 4}} << QVector<int>{0, 5};
        // A NaN in y alone is enough to break the line, so index 0 is alone while 2 and 3 join.
        QTest::newRow("a gap in y only")
            << QVector<QPointF>{{1, 1}, gapInY, {4, 4}, {5, 5}} << QVector<int>{0};
        QTest::newRow("only gaps") << QVector<QPointF>{gap, gap} << QVector<int>{};
    }

    void lonePoints()
    {
        QFETCH(QVector<QPointF>, lines);
        QFETCH(QVector<int>, lone);
        QCOMPARE(ChartGraph::lonePoints(lines), lone);
    }

    // A lone reading shows as a dot where the library's graph shows nothing; the line
    // between the readings that have neighbours is drawn as before.
    void loneReadingsShow()
    {
        QCustomPlot plain;
        const QImage before = drawn(plain, plain.addGraph());
        QCustomPlot ours;
        // The plot takes ownership of the graph, so it is not deleted here.
        auto *graph = new ChartGraph(ours.xAxis, ours.yAxis);
        const QImage after = drawn(ours, graph);

        const QPointF first = graph->coordsToPixels(0, 5);
        const QPointF last = graph->coordsToPixels(5, 4);
        const QPointF lineMiddle = graph->coordsToPixels(2.5, 2.5);
        QVERIFY(!blueNear(before, first));
        QVERIFY(!blueNear(before, last));
        QVERIFY(blueNear(after, first));
        QVERIFY(blueNear(after, last));
        QVERIFY(blueNear(before, lineMiddle));

        // Away from the dots the two pictures are the same.
        int differing = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                const QPointF here(x, y);
                // Six pixels around each dot are left out, since there the images are meant to
                // differ.
                if (QLineF(here, first).length() < 6 || QLineF(here, last).length() < 6)
                    continue;
                if (after.pixel(x, y) != before.pixel(x, y))
                    ++differing;
            }
        }
        QCOMPARE(differing, 0);
    }

    void noDotsWithoutALine()
    {
        QCustomPlot plot;
        auto *graph = new ChartGraph(plot.xAxis, plot.yAxis);
        // Key 0 would get a dot under the default line style; with lsNone it must stay blank.
        graph->setLineStyle(QCPGraph::lsNone);
        const QImage image = drawn(plot, graph);
        QVERIFY(!blueNear(image, graph->coordsToPixels(0, 5)));
    }
};

QTEST_MAIN(TestChartGraph)
#include "tst_chart_graph.moc"
