#include "ChartPlot.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

enum class Change { None, NewData, Coloured, Gradient, Pixmap, LayerOfItsOwn };

void fill(QCustomPlot &plot, double phase)
{
    QVector<double> keys;
    QVector<double> values;
    for (int i = 0; i < 60; ++i) {
        keys << i;
        values << std::sin(i / 6.0 + phase) * 10.0;
    }
    plot.graph(0)->setData(keys, values);
}

void setUp(QCustomPlot &plot, Change change)
{
    plot.resize(420, 300);
    plot.addGraph();
    plot.legend->setVisible(true);
    fill(plot, 0.0);
    plot.rescaleAxes();
    auto *text = new QCPItemText(&plot);
    text->setLayer(QStringLiteral("overlay"));
    text->position->setType(QCPItemPosition::ptAxisRectRatio);
    text->position->setCoords(0.5, 0.5);
    text->setText(QStringLiteral("read-out"));
    switch (change) {
    case Change::None:
    case Change::NewData:
        break;
    case Change::Coloured:
        plot.setBackground(QBrush(QColor(0x20, 0x30, 0x40)));
        break;
    case Change::Gradient: {
        QLinearGradient gradient(0, 0, 0, 300);
        gradient.setColorAt(0, QColor(0xff, 0xff, 0xff));
        gradient.setColorAt(1, QColor(0xc0, 0xd0, 0xe0));
        plot.setBackground(QBrush(gradient));
        break;
    }
    case Change::Pixmap: {
        QPixmap pixmap(40, 40);
        pixmap.fill(QColor(0xd0, 0xe0, 0xff));
        plot.setBackground(pixmap, false);
        break;
    }
    case Change::LayerOfItsOwn:
        // Above the bottom buffer, in a buffer of its own: it must stay see-through.
        plot.layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmBuffered);
        break;
    }
}

QImage shown(QCustomPlot &plot, Change change)
{
    plot.replot();
    if (change == Change::NewData) {
        // What the first redraw left must not show through the second.
        fill(plot, 1.5);
        plot.replot();
    }
    return plot.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of one colour channel between two images of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])),
                                std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x])),
                                std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
        }
    }
    return largest;
}

} // namespace

Q_DECLARE_METATYPE(Change)

// The window's chart widget draws what the library's own widget draws, whatever its
// background and layers; only the road differs where the background is opaque.
class TestChartPlot : public QObject
{
    Q_OBJECT
private slots:
    void drawsAsLibrary_data();
    void drawsAsLibrary();
};

void TestChartPlot::drawsAsLibrary_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("white, as the library sets it") << Change::None;
    QTest::newRow("new points between two redraws") << Change::NewData;
    QTest::newRow("another opaque colour") << Change::Coloured;
    QTest::newRow("gradient, not one colour") << Change::Gradient;
    QTest::newRow("background picture") << Change::Pixmap;
    QTest::newRow("a layer with a buffer of its own") << Change::LayerOfItsOwn;
}

void TestChartPlot::drawsAsLibrary()
{
    QFETCH(Change, change);

    QCustomPlot library;
    setUp(library, change);
    ChartPlot ours;
    setUp(ours, change);

    const QImage expected = shown(library, change);
    const QImage actual = shown(ours, change);
    QCOMPARE(actual.size(), expected.size());
    // Blending a transparent buffer and drawing onto an opaque one round differently:
    // one step of one channel at most, on a few edge pixels.
    const int difference = largestDifference(actual, expected);
    QVERIFY2(difference <= 1, qPrintable(QString::number(difference)));
}

QTEST_MAIN(TestChartPlot)
#include "tst_chart_plot.moc"
