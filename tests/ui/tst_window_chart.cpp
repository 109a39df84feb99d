/*
 * Drives the application window's chart the way an operator would and checks the axes, points,
 * selection and tracer read-out that result. A typical test builds a fresh Window, feeds it
 * records from a RecordFactory through live() or stored(), then reads the plot back through
 * values(), points() and the axis ranges. Tests that use the mouse call show() first, because
 * clicks are aimed by converting keys and values to pixels. The synthetic events are delivered
 * synchronously, so their effect can be checked on the next line. Expected ranges come from
 * widened() and are compared with sameRange(), which allows for rounding in large time keys.
 */
#include "PlotValueRange.h"
#include "WindowHarness.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <limits>

using namespace harness;

namespace {

// Delivers one mouse event and returns after the widget has handled it. As in Qt, button is the
// one that caused the event and buttons is the state after it, so a plain move passes NoButton as
// the cause.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, QPoint pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    // On release the left button is no longer held, hence NoButton as the remaining state.
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

void drag(QWidget *widget, QPoint from, QPoint to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The move goes through the midpoint first, so the widget sees a continuing drag rather than a
    // single jump. The button is still held, but no button caused the move.
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Turns the wheel by one notch: 120 is in eighths of a degree, which is 15 degrees. The pixel
// delta stays null, as for an ordinary mouse.
void wheel(QWidget *widget, QPoint pos)
{
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

bool sameRange(const QCPRange &a, const QCPRange &b)
{
    // Keys are seconds since 1970: about 1.7e9, with rounding errors near 1e-7.
    const double tolerance = 1e-6 + 1e-12 * std::max(std::abs(a.upper), std::abs(a.lower));
    // For time keys near 1.7e9 the tolerance comes to about 0.0017 seconds, well below the
    // one-second spacing of readings. For values near 5 it stays at about 1e-6, so small value
    // ranges are still compared tightly.
    return std::abs(a.lower - b.lower) <= tolerance && std::abs(a.upper - b.upper) <= tolerance;
}

// Seventeen significant digits identify a double uniquely, so two of these texts agree only when
// the bounds are the same numbers. valueFitMatchesLibrary depends on that for an exact comparison;
// elsewhere the text serves as a failure message.
QString text(const QCPRange &r)
{
    return QStringLiteral("[%1, %2]").arg(r.lower, 0, 'g', 17).arg(r.upper, 0, 'g', 17);
}

// The fit the chart must show for these values: the range widened by 1.1 about its centre.
QCPRange widened(double lower, double upper)
{
    // For 5 and 6 the centre is 5.5 and the half width 0.5 * 1.1 = 0.55, which gives [4.95, 6.05].
    const double centre = (lower + upper) / 2;
    const double half = (upper - lower) / 2 * 1.1;
    return QCPRange(centre - half, centre + half);
}

} // namespace

// Needed before a QCPRange can be a column of test data. The macro specialises a Qt template, so
// it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QCPRange)

// The time chart: the axes it fits, the points it plots, and what the mouse does to it.
class TestWindowChart : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name: the first two run once around the whole set, and a slot
    // ending in _data fills the table for the test of the same name, which then runs once per row.
    void initTestCase();
    void cleanupTestCase();

    void timeWindow_data();
    void timeWindow();
    void unitFactor_data();
    void unitFactor();
    void valueFitMatchesLibrary_data();
    void valueFitMatchesLibrary();
    void equalValuesGetUsableAxis();
    void fitForgetsReplacedPoints_data();
    void fitForgetsReplacedPoints();
    void newReadingAndDoubleClickRefit_data();
    void newReadingAndDoubleClickRefit();
    void selectedAxisNarrowsDragAndZoom_data();
    void selectedAxisNarrowsDragAndZoom();
    void tracerReadsMarkedPoint_data();
    void tracerReadsMarkedPoint();
    void tracerOnEmptiedSeries();
    void tracerAfterClockStepsBack_data();
    void tracerAfterClockStepsBack();
    void nonFiniteIsGap_data();
    void nonFiniteIsGap();
    void longSeriesDrawsFewPointsReadsExactRecord();
    void logScaleForResistance();
    void logScaleFromContextMenu();
    void testsAreNotJoined_data();
    void testsAreNotJoined();
    void resistanceDuringRatioTest();

private:
    // Shown, so that the chart has a layout and pixels map to coordinates.
    void show(Window &w);

    // Serves as the current directory during the run, so files opened by relative name land here
    // and vanish with the object.
    QTemporaryDir m_dir;
    QString m_oldDir;
};

void TestWindowChart::initTestCase()
{
    setUpApplication();
    QVERIFY(m_dir.isValid());
    // The old directory has to be read before the switch, or cleanupTestCase would have nothing to
    // return to.
    m_oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestWindowChart::cleanupTestCase()
{
    // Leaves the temporary directory before m_dir is destroyed, since some platforms refuse to
    // remove a directory that is in use as the current one.
    QDir::setCurrent(m_oldDir);
}

void TestWindowChart::show(Window &w)
{
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // The replot brings the axis rectangle up to date with the exposed size; pixel positions
    // computed before it could belong to an older layout.
    w.plot()->replot();
}

// The view holds at most the newest 100 points. The rows sit on both sides of that limit: with 100
// points the first is still shown, with 101 it drops out, and with 250 the view starts at index
// 250 - 100 = 150.
void TestWindowChart::timeWindow_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstShown"); // index of the oldest point in view

    QTest::newRow("2 points") << 2 << 0;
    QTest::newRow("99 points") << 99 << 0;
    QTest::newRow("100 points") << 100 << 0;
    QTest::newRow("101 points") << 101 << 1;
    QTest::newRow("250 points") << 250 << 150;
}

void TestWindowChart::timeWindow()
{
    QFETCH(int, count);
    QFETCH(int, firstShown);

    Window w;
    RecordFactory make;
    QList<double> keys;
    for (int i = 0; i < count; ++i) {
        auto r = make.ir(100 + i);
        // The expected keys are taken from the records themselves, so the test makes no assumption
        // about the times the factory hands out.
        keys << QCPAxisTickerDateTime::dateTimeToKey(r->dateTime);
        w.live(r);
    }
    // Points that scrolled out of view still belong to the graph at these counts; the window
    // limits the axis, not the data.
    QCOMPARE(w.points(), count);
    const QCPRange x = w.plot()->xAxis->range();
    const QCPRange expected(keys.value(firstShown), keys.last());
    QVERIFY2(sameRange(x, expected), qPrintable(text(x) + " != " + text(expected)));
    if (firstShown > 0)
        QVERIFY(keys.at(firstShown - 1) < x.lower);
    // The top axis frames the same span.
    QVERIFY(sameRange(w.plot()->xAxis2->range(), x));
}

// Insulation readings are plotted in megohms, so 1.5 GΩ becomes 1500 and 1.5 TΩ becomes 1500000.
// An empty unit and kΩ leave the number as it is, while gΩ counts as GΩ.
void TestWindowChart::unitFactor_data()
{
    QTest::addColumn<QSharedPointer<DMMData>>("record");
    QTest::addColumn<double>("plotted");

    RecordFactory make;
    struct Res { DMMData::DataMode mode; const char *unit; double plotted; };
    const Res resistances[] = {
        {DMMData::dmIR, "GΩ", 1500},     {DMMData::dmIR, "TΩ", 1500000},
        {DMMData::dmIR, "MΩ", 1.5},      {DMMData::dmIR, "", 1.5},
        {DMMData::dmIR, "kΩ", 1.5},      {DMMData::dmIR, "gΩ", 1500},
        {DMMData::dmTime, "GΩ", 1500},   {DMMData::dmTime, "TΩ", 1500000},
        {DMMData::dmCOMP, "GΩ", 1500},   {DMMData::dmCOMP, "MΩ", 1.5},
    };
    for (const Res &c : resistances) {
        // Time and comparison records fit in this pointer too, so one assignment to res below
        // serves all three modes.
        QSharedPointer<DMMDataIR> r;
        if (c.mode == DMMData::dmTime)
            r = make.make<DMMDataTime>(c.mode);
        else if (c.mode == DMMData::dmCOMP)
            r = make.make<DMMDataCOMP>(c.mode);
        else
            r = make.make<DMMDataIR>(c.mode);
        r->res = box("1.50", 1.5, c.unit);
        QTest::addRow("%s in %s", qPrintable(DMMData::modeText(c.mode)), c.unit)
            << r.staticCast<DMMData>() << c.plotted;
    }

    // These records carry a resistance with a large unit beside their main value. The unit must
    // not leak into the plotted number: 3.25 has to stay 3.25 and not become 3250.
    auto pi = make.make<DMMDataPI>(DMMData::dmPI);
    pi->piValue = box("3.25", 3.25, "");
    pi->res = box("2.50", 2.5, "GΩ");
    QTest::newRow("PI: the index") << pi.staticCast<DMMData>() << 3.25;
    auto dar = make.make<DMMDataDAR>(DMMData::dmDAR);
    dar->darValue = box("1.50", 1.5, "");
    dar->res = box("2.50", 2.5, "TΩ");
    QTest::newRow("DAR: the ratio") << dar.staticCast<DMMData>() << 1.5;
    auto cap = make.make<DMMDataCAP>(DMMData::dmCAP);
    cap->cap = box("0.25", 0.25, "μF");
    QTest::newRow("CAP as stored") << cap.staticCast<DMMData>() << 0.25;
    auto volt = make.make<DMMDataVOLT>(DMMData::dmVOLT);
    volt->volt = box("-12", -12, "V");
    QTest::newRow("VOLT as stored") << volt.staticCast<DMMData>() << -12.0;
    // The same GΩ unit that multiplies an insulation reading by 1000 has no effect in this mode.
    auto res = make.make<DMMDataRES>(DMMData::dmRES);
    res->res = box("0.50", 0.5, "GΩ");
    QTest::newRow("RES without unit factor") << res.staticCast<DMMData>() << 0.5;
}

void TestWindowChart::unitFactor()
{
    QFETCH(QSharedPointer<DMMData>, record);
    QFETCH(double, plotted);

    // Live and stored records are plotted alike.
    for (bool stored : {false, true}) {
        // A new window for each pass keeps the live record out of the stored pass, so exactly one
        // value is expected both times.
        Window w;
        if (stored)
            w.stored(record);
        else
            w.live(record);
        QCOMPARE(w.values(), QList<double>{plotted});
        QCOMPARE(w.graph()->data()->constBegin()->key,
                 QCPAxisTickerDateTime::dateTimeToKey(record->dateTime));
        QCOMPARE(w.chartTitle(), DMMData::modeText(record->mode));
        QCOMPARE(w.graph()->name(), DMMData::modeText(record->mode));
    }
}

// The window fits the value axis from a range it keeps as points arrive; the result must
// be what the library's own fitting over all points gives.
void TestWindowChart::valueFitMatchesLibrary_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QCPRange>("startRange");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QCPRange start(0, 5);
    QTest::newRow("no points") << QList<double>{} << start;
    QTest::newRow("one point") << QList<double>{7} << start;
    QTest::newRow("equal values") << QList<double>{42, 42, 42, 42} << start;
    // With no spread the library keeps the axis width and only centres it on the value: a width of
    // 4000 around 42 gives [-1958, 2042]. The starting range therefore matters, and this row makes
    // sure it is not ignored.
    QTest::newRow("equal values, wide axis") << QList<double>{42, 42} << QCPRange(-1000, 3000);
    QTest::newRow("spread") << QList<double>{3, 1, 5, 2} << start;
    QTest::newRow("negative") << QList<double>{-3, -1, -12} << start;
    QTest::newRow("megohms to teraohms") << QList<double>{1.5, 1500, 1.5e6} << start;
    QTest::newRow("NaN among values") << QList<double>{nan, 4, nan, 9, nan} << start;
    QTest::newRow("NaN and one value") << QList<double>{nan, 4, nan} << start;
    // Without a usable number there is nothing to fit, and the axis has to stay at its starting
    // range.
    QTest::newRow("only NaN") << QList<double>{nan, nan} << start;
    QTest::newRow("infinite value") << QList<double>{1, inf, 3} << start;
    // The first value is already the minimum, so the later ones must move the upper bound alone.
    QTest::newRow("minimum first") << QList<double>{-5, 0, 5, 10} << start;
    QTest::newRow("tiny spread") << QList<double>{1.0, 1.0 + 1e-9} << start;
}

void TestWindowChart::valueFitMatchesLibrary()
{
    QFETCH(QList<double>, values);
    QFETCH(QCPRange, startRange);

    // Two bare plots, without the application window: the first is fitted by QCustomPlot and gives
    // the expected result, the second by PlotValueRange. Both start from the same axis range
    // because the fit of equal values depends on it.
    QCustomPlot library;
    QCustomPlot kept;
    QCPGraph *a = library.addGraph();
    QCPGraph *b = kept.addGraph();
    library.yAxis->setRange(startRange);
    kept.yAxis->setRange(startRange);
    PlotValueRange range;
    double key = 0;
    for (double v : values) {
        // An infinity is a gap, as NaN is: neither may hold the range open.
        a->addData(key, std::isinf(v) ? std::numeric_limits<double>::quiet_NaN() : v);
        // The raw value goes in here, infinity included, and range.add() below receives it too, so
        // the kept range has to leave it out by itself.
        b->addData(key, v);
        range.add(v);
        key += 1;
    }

    bool found = false;
    const QCPRange all = a->data()->valueRange(found);
    // A real spread is fitted to all points and then widened about its centre. With one distinct
    // value, or none, the axis's own rescale decides: it centres the existing width on the value,
    // or changes nothing. For a single 7 on [0, 5] that gives [4.5, 9.5].
    if (found && all.upper > all.lower) {
        a->rescaleValueAxis(false, false);
        library.yAxis->scaleRange(1.1);
    } else {
        library.yAxis->rescale(false);
    }
    range.fitAxis(kept.yAxis);

    // Compared as 17-digit text and not with sameRange(), so even a difference in the last bit
    // fails.
    QCOMPARE(text(kept.yAxis->range()), text(library.yAxis->range()));

    // After a reset the kept range starts again from nothing.
    range.reset();
    QVERIFY(!range.hasRange());
    range.add(2);
    // Both bounds must equal the single new value; a minimum or maximum surviving from the earlier
    // values would show up here in the rows that had a spread.
    QCOMPARE(range.lower(), 2.0);
    QCOMPARE(range.upper(), 2.0);
}

void TestWindowChart::equalValuesGetUsableAxis()
{
    Window w;
    RecordFactory make;
    // Five equal readings have a spread of zero, and an axis fitted to that alone would have no
    // width to draw in.
    for (int i = 0; i < 5; ++i)
        w.live(make.ir(250));
    const QCPRange y = w.plot()->yAxis->range();
    QVERIFY2(y.size() > 0, qPrintable(text(y)));
    QVERIFY(QCPRange::validRange(y));
    QVERIFY(qFuzzyCompare(y.center(), 250.0));
}

// Points that left the chart no longer count for the value axis.
void TestWindowChart::fitForgetsReplacedPoints_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Clear") << "clear";
    QTest::newRow("mode change") << "mode";
    QTest::newRow("page switch") << "page";
}

void TestWindowChart::fitForgetsReplacedPoints()
{
    // Each way of replacing the points starts from 1000 and 9000 and ends with 5 and 6. Had the
    // old maximum been kept, the upper bound would be near 9450 instead of 6.05.
    QFETCH(QString, how);

    Window w;
    RecordFactory make;
    w.live(make.ir(1000));
    w.live(make.ir(9000));
    if (how == QLatin1String("clear")) {
        // The answer is queued before the action is triggered, so that it is ready when the
        // confirmation is asked for.
        Operator answering;
        answering.answers << QStringLiteral("Yes");
        w.action("actionClear")->trigger();
        w.live(make.ir(5));
        w.live(make.ir(6));
    } else if (how == QLatin1String("mode")) {
        // A record of another mode starts a new series, so the two insulation readings have to
        // leave both the graph and the kept range.
        w.live(make.pi(5));
        w.live(make.pi(6));
    } else {
        w.stored(make.ir(5));
        w.stored(make.ir(6));
        // Page 0 is the live one and page 1 the stored one. Going there and back puts the large
        // live values on the chart once more before the stored ones replace them.
        w.pages()->setCurrentIndex(0);
        w.pages()->setCurrentIndex(1);
    }
    QCOMPARE(w.values(), (QList<double>{5, 6}));
    QVERIFY2(sameRange(w.plot()->yAxis->range(), widened(5, 6)),
             qPrintable(text(w.plot()->yAxis->range())));
}

void TestWindowChart::newReadingAndDoubleClickRefit_data()
{
    QTest::addColumn<bool>("byDoubleClick");
    QTest::newRow("next reading") << false;
    QTest::newRow("double click") << true;
}

void TestWindowChart::newReadingAndDoubleClickRefit()
{
    QFETCH(bool, byDoubleClick);

    Window w;
    show(w);
    RecordFactory make;
    QList<double> keys;
    const QList<double> values = {120, 80, 200, 150};
    for (double v : values) {
        auto r = make.ir(v);
        keys << QCPAxisTickerDateTime::dateTimeToKey(r->dateTime);
        w.live(r);
    }
    QCustomPlot *plot = w.plot();

    // The operator zooms far in.
    plot->xAxis->setRange(keys.first() + 0.2, keys.first() + 0.4);
    // Neither axis now covers the data, so the checks below can pass only if both are fitted
    // again.
    plot->yAxis->setRange(100, 101);

    double top = 200;
    if (byDoubleClick) {
        sendMouse(plot, QEvent::MouseButtonDblClick, plot->axisRect()->center(), Qt::LeftButton,
                  Qt::LeftButton);
    } else {
        // The value 60 lies below all earlier ones, so the refit must take in the new reading as
        // well as the old maximum of 200.
        auto r = make.ir(60);
        keys << QCPAxisTickerDateTime::dateTimeToKey(r->dateTime);
        w.live(r);
        top = 200;
    }
    const double bottom = byDoubleClick ? 80 : 60;
    // After the double click the expected fit is [74, 206] from 80 and 200; after the new reading
    // it is [53, 207] from 60 and 200.
    QVERIFY2(sameRange(plot->yAxis->range(), widened(bottom, top)),
             qPrintable(text(plot->yAxis->range())));
    // With four or five points the 100-point limit does not apply, so the time axis runs from the
    // first key to the last.
    QVERIFY2(sameRange(plot->xAxis->range(), QCPRange(keys.first(), keys.last())),
             qPrintable(text(plot->xAxis->range())));
}

// With nothing selected both axes follow the mouse. Selecting one restricts dragging and zooming
// to it, and the other must stay still.
void TestWindowChart::selectedAxisNarrowsDragAndZoom_data()
{
    QTest::addColumn<QString>("axis"); // clicked before, empty: none
    QTest::addColumn<bool>("zoom");    // wheel instead of drag
    QTest::addColumn<bool>("keysMove");
    QTest::addColumn<bool>("valuesMove");

    for (bool zoom : {false, true}) {
        const char *what = zoom ? "zoom" : "drag";
        QTest::addRow("%s, nothing selected", what) << QString() << zoom << true << true;
        QTest::addRow("%s, value axis selected", what) << "left" << zoom << false << true;
        QTest::addRow("%s, time axis selected", what) << "bottom" << zoom << true << false;
    }
}

void TestWindowChart::selectedAxisNarrowsDragAndZoom()
{
    QFETCH(QString, axis);
    QFETCH(bool, zoom);
    QFETCH(bool, keysMove);
    QFETCH(bool, valuesMove);

    Window w;
    show(w);
    RecordFactory make;
    for (double v : {100.0, 300.0, 200.0, 400.0})
        w.live(make.ir(v));
    QCustomPlot *plot = w.plot();
    // The readings have changed the axes, and possibly the width of the tick labels, so the layout
    // is refreshed before the rectangle is read.
    plot->replot();
    const QRect rect = plot->axisRect()->rect();

    QCPAxis *clicked = nullptr;
    if (axis == QLatin1String("left")) {
        clicked = plot->yAxis;
        click(plot, QPoint(rect.left(), rect.center().y()));
    } else if (axis == QLatin1String("bottom")) {
        clicked = plot->xAxis;
        // QRect::bottom() is the last row inside the rectangle, so one pixel further down lies on
        // the axis line and outside the plotting area.
        click(plot, QPoint(rect.center().x(), rect.bottom() + 1));
    }
    if (clicked) {
        // Selected as a whole, whichever part was hit.
        QCOMPARE(int(clicked->selectedParts()),
                 int(QCPAxis::spAxis | QCPAxis::spTickLabels | QCPAxis::spAxisLabel));
        plot->replot();
    }

    // The ranges are taken after the click on the axis, so that any change found later comes from
    // the drag or the wheel.
    const QCPRange x = plot->xAxis->range();
    const QCPRange y = plot->yAxis->range();
    // A quarter of the way in is clear of both axis lines, so the gesture starts in the plotting
    // area. The drag offset has a part in both directions, which gives each axis a reason to move.
    const QPoint inside(rect.left() + rect.width() / 4, rect.top() + rect.height() / 4);
    if (zoom)
        wheel(plot, inside);
    else
        drag(plot, inside, inside + QPoint(60, 40));

    QCOMPARE(!sameRange(plot->xAxis->range(), x), keysMove);
    QCOMPARE(!sameRange(plot->yAxis->range(), y), valuesMove);
}

void TestWindowChart::tracerReadsMarkedPoint_data()
{
    QTest::addColumn<bool>("storedPage");
    // An index into the last five readings, oldest first, so that the same rows fit both pages
    // although the charts differ in length.
    QTest::addColumn<int>("marked");

    for (int marked : {0, 2, 4}) {
        QTest::addRow("live, point %d", marked) << false << marked;
        QTest::addRow("stored, point %d", marked) << true << marked;
    }
}

void TestWindowChart::tracerReadsMarkedPoint()
{
    QFETCH(bool, storedPage);
    QFETCH(int, marked);

    Window w;
    show(w);
    RecordFactory make;
    // The records the chart shows, oldest first. On the Stored page the live rows, which
    // differ, must not be read.
    QList<QSharedPointer<DMMDataIR>> onChart;
    for (int i = 0; i < 5; ++i) {
        auto r = make.ir(900 + i);
        w.live(r);
        if (!storedPage)
            onChart << r;
    }
    for (double v : {110.0, 140.0, 120.0, 170.0, 130.0}) {
        auto r = make.ir(v);
        if (storedPage)
            w.stored(r);
        else
            w.live(r);
        onChart << r;
    }
    QCustomPlot *plot = w.plot();
    plot->replot();
    QCOMPARE(w.points(), onChart.size());

    // Works from the axis ranges at the time of the call, so it has to be used after the replot.
    auto pixelOf = [&](int index) {
        auto it = w.graph()->data()->at(index);
        return QPoint(qRound(plot->xAxis->coordToPixel(it->key)),
                      qRound(plot->yAxis->coordToPixel(it->value)));
    };
    const int last = onChart.size() - 1;
    // With ten live points, marked 2 gives 9 - 4 + 2 = 7; with five stored points it gives 4 - 4 +
    // 2 = 2. In both cases that is the reading of 120.
    const int target = last - 4 + marked;

    QCOMPARE(plot->itemCount(), 0);
    // The click that selects the graph always hits the middle of the last five, whichever point is
    // read afterwards. The tracer has to follow the mouse and not stay where the selection was
    // made.
    click(plot, pixelOf(last - 2));
    QVERIFY(w.graph()->selected());
    QCOMPARE(plot->itemCount(), 2); // tracer and read-out
    auto *readOut = qobject_cast<QCPItemText *>(plot->item(1));
    QVERIFY(readOut);
    // Selecting creates the read-out, but it has no text until the mouse moves.
    QCOMPARE(readOut->text(), QString());
    QCOMPARE(w.graph()->scatterStyle().shape(), QCPScatterStyle::ssDisc);

    // A plain move without a held button: hovering is enough to place the tracer.
    sendMouse(plot, QEvent::MouseMove, pixelOf(target), Qt::NoButton, Qt::NoButton);
    const QSharedPointer<DMMDataIR> record = onChart.at(target);
    QCOMPARE(readOut->text(),
             QStringLiteral("[%1] IR:%2 MΩ")
                 .arg(record->dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                 .arg(record->res.value, 0, 'f', 2));

    // A click into empty space drops the selection, the tracer and the read-out.
    const QRect rect = plot->axisRect()->rect();
    click(plot, QPoint(rect.left() + rect.width() / 5, rect.top() + rect.height() / 5));
    QVERIFY(!w.graph()->selected());
    QCOMPARE(plot->itemCount(), 0);
    // The discs at the points are shown while the graph is selected and go with the selection.
    QCOMPARE(w.graph()->scatterStyle().shape(), QCPScatterStyle::ssNone);
}

void TestWindowChart::tracerOnEmptiedSeries()
{
    Window w;
    show(w);
    RecordFactory make;
    for (double v : {110.0, 140.0, 120.0})
        w.live(make.ir(v));
    QCustomPlot *plot = w.plot();
    plot->replot();
    // The pixel position is worked out while the points still exist; the iterator must not be used
    // after the series is cleared.
    auto it = w.graph()->data()->at(1);
    click(plot, QPoint(qRound(plot->xAxis->coordToPixel(it->key)),
                       qRound(plot->yAxis->coordToPixel(it->value))));
    QCOMPARE(plot->itemCount(), 2);

    Operator answering;
    answering.answers << QStringLiteral("Yes");
    w.action("actionClear")->trigger();
    QCOMPARE(w.points(), 0);
    // Clearing leaves the selection's items in place, so this move reaches an active tracer that
    // has no point to stand on. The read-out has to stay empty instead of naming a record that is
    // gone.
    sendMouse(plot, QEvent::MouseMove, plot->axisRect()->center(), Qt::NoButton, Qt::NoButton);
    auto *readOut = qobject_cast<QCPItemText *>(plot->item(1));
    QVERIFY(readOut);
    QCOMPARE(readOut->text(), QString());
}

void TestWindowChart::tracerAfterClockStepsBack_data()
{
    QTest::addColumn<bool>("storedPage");
    QTest::newRow("live") << false;
    QTest::newRow("stored") << true;
}

// The chart keeps its points in time order, the table its rows in arrival order: after the
// clock steps back the two differ, and the read-out must still name the marked record.
void TestWindowChart::tracerAfterClockStepsBack()
{
    QFETCH(bool, storedPage);

    Window w;
    show(w);
    RecordFactory make;
    // A single start time for all four readings, so that their order depends only on the offsets
    // below.
    const QDateTime start = make.next();
    QList<QSharedPointer<DMMDataIR>> arrived;
    // The third reading arrives with an earlier time than the second. In the chart it moves to
    // index 1, while in the arrival order it stays at index 2.
    for (const auto &[seconds, value] : {std::pair{0, 110.0}, {4, 140.0}, {2, 120.0}, {6, 170.0}}) {
        auto r = make.ir(value);
        r->dateTime = start.addSecs(seconds);
        if (storedPage)
            w.stored(r);
        else
            w.live(r);
        arrived << r;
    }
    QCustomPlot *plot = w.plot();
    plot->replot();
    QCOMPARE(w.values(), (QList<double>{110, 120, 140, 170}));

    auto pixelOf = [&](int index) {
        auto it = w.graph()->data()->at(index);
        return QPoint(qRound(plot->xAxis->coordToPixel(it->key)),
                      qRound(plot->yAxis->coordToPixel(it->value)));
    };
    click(plot, pixelOf(1));
    QVERIFY(w.graph()->selected());
    auto *readOut = qobject_cast<QCPItemText *>(plot->item(1));
    QVERIFY(readOut);
    // The four values differ, so the value in the text is enough to tell which record was read.
    // Looking up the table row by chart index would give 140 at index 1, where 120 is marked.
    for (int index = 0; index < 4; ++index) {
        sendMouse(plot, QEvent::MouseMove, pixelOf(index), Qt::NoButton, Qt::NoButton);
        const double value = w.graph()->data()->at(index)->value;
        QVERIFY2(readOut->text().endsWith(QStringLiteral("IR:%1 MΩ").arg(value, 0, 'f', 2)),
                 qPrintable(readOut->text()));
    }
}

void TestWindowChart::nonFiniteIsGap_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<double>("bad");
    const double inf = std::numeric_limits<double>::infinity();
    for (bool stored : {false, true}) {
        const char *where = stored ? "stored" : "live";
        QTest::addRow("%s, NaN", where) << stored << std::numeric_limits<double>::quiet_NaN();
        QTest::addRow("%s, +inf", where) << stored << inf;
        QTest::addRow("%s, -inf", where) << stored << -inf;
    }
}

// A reading without a number is a gap in the chart, never a point at 0 or at infinity,
// and the value axis still fits the readings that come after it.
void TestWindowChart::nonFiniteIsGap()
{
    QFETCH(bool, stored);
    QFETCH(double, bad);

    Window w;
    show(w);
    RecordFactory make;
    // The bad reading sits between two good ones. The last value is the largest, so the axis fits
    // only if the range goes on growing after the gap.
    for (double v : {100.0, bad, 2000.0}) {
        auto r = make.ir(v);
        if (stored)
            w.stored(r);
        else
            w.live(r);
    }
    const QList<double> values = w.values();
    QCOMPARE(values.size(), 3);
    QCOMPARE(values.at(0), 100.0);
    // Infinities must arrive in the graph as NaN too, since that is what QCustomPlot draws as a
    // break in a line.
    QVERIFY2(std::isnan(values.at(1)), qPrintable(QString::number(values.at(1))));
    QCOMPARE(values.at(2), 2000.0);
    // From 100 and 2000 the centre is 1050 and the half width 950 * 1.1 = 1045, which gives [5,
    // 2095].
    QVERIFY2(sameRange(w.plot()->yAxis->range(), widened(100, 2000)),
             qPrintable(text(w.plot()->yAxis->range())));

    // Shown again after a mode change, from the table's records that the table has
    // repaired to "-" and 0 by now: still a gap.
    (stored ? w.storedModel() : w.liveModel())->getMainValue(1);
    // Switching to the other page and back makes the chart build its series again from the stored
    // or live records.
    w.pages()->setCurrentIndex(stored ? 0 : 1);
    w.pages()->setCurrentIndex(stored ? 1 : 0);
    QVERIFY(std::isnan(w.values().at(1)));
}

// Past a few thousand readings the graph gets only a few points per pixel column; the axes,
// the extremes on screen and the tracer's record stay those of every reading.
void TestWindowChart::longSeriesDrawsFewPointsReadsExactRecord()
{
    Window w;
    show(w);
    RecordFactory make;
    QList<QSharedPointer<DMMDataIR>> records;
    QList<double> keys;
    const int count = 6000;
    for (int i = 0; i < count; ++i) {
        // One peak at index 3001 and one dip at index 4500 stand out from values between 100 and
        // 136, so losing either when points are thinned out is noticed.
        const double v = i == 3001 ? 5000 : (i == 4500 ? 1 : 100 + i % 37);
        auto r = make.ir(v);
        w.live(r);
        records << r;
        keys << QCPAxisTickerDateTime::dateTimeToKey(r->dateTime);
    }
    QCustomPlot *plot = w.plot();
    // The view starts at index 5900, as it would for a short series, even though the graph no
    // longer holds each reading.
    QVERIFY2(sameRange(plot->xAxis->range(), QCPRange(keys.at(count - 100), keys.last())),
             qPrintable(text(plot->xAxis->range())));
    // Both extremes lie well before the visible part, yet the value axis must still span them: the
    // fit covers the whole series, not just what is drawn.
    QVERIFY2(sameRange(plot->yAxis->range(), widened(1, 5000)),
             qPrintable(text(plot->yAxis->range())));
    // The limit allows the 100 readings in view and two more.
    QVERIFY2(w.points() <= 102, qPrintable(QString::number(w.points())));

    plot->xAxis->setRange(keys.first(), keys.last());
    // The points in the graph depend on the visible span and the width, so they are counted after
    // the replot for the wider view.
    plot->replot();
    const int width = plot->axisRect()->width();
    // The limit is four points per pixel column plus two, so it grows with the width of the chart
    // and not with the number of readings.
    QVERIFY2(w.points() <= 4 * width + 2, qPrintable(QString::number(w.points())));
    const QList<double> drawn = w.values();
    QVERIFY(drawn.contains(5000.0));
    QVERIFY(drawn.contains(1.0));

    // The peak's position comes from the full list of keys, because an index into the thinned
    // graph would not match the record's index.
    click(plot, QPoint(qRound(plot->xAxis->coordToPixel(keys.at(3001))),
                       qRound(plot->yAxis->coordToPixel(5000))));
    QVERIFY(w.graph()->selected());
    auto *readOut = qobject_cast<QCPItemText *>(plot->item(1));
    QVERIFY(readOut);
    const QRect rect = plot->axisRect()->rect();
    // Eleven positions spread across the chart, without its edges. Many of the readings there may
    // have no drawn point of their own, yet the read-out has to name the exact record.
    for (int k = 1; k < 12; ++k) {
        const int x = rect.left() + rect.width() * k / 12;
        sendMouse(plot, QEvent::MouseMove, QPoint(x, rect.center().y()), Qt::NoButton,
                  Qt::NoButton);
        // Keys are a second apart: the nearest reading, half way going to the later one.
        const double key = plot->xAxis->pixelToCoord(x);
        // Adding a half before rounding down sends a tie to the later reading: 2.5 seconds gives
        // index 3, 2.4 gives 2. The bounds keep the index inside the list at both ends.
        const int index = qBound(0, int(std::floor(key - keys.first() + 0.5)), count - 1);
        const QSharedPointer<DMMDataIR> record = records.at(index);
        QCOMPARE(readOut->text(),
                 QStringLiteral("[%1] IR:%2 MΩ")
                     .arg(record->dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                     .arg(record->res.value, 0, 'f', 2));
    }
}

// Resistance spans decades: on a logarithmic axis every reading has room; other modes stay linear.
void TestWindowChart::logScaleForResistance()
{
    Window::Settings settings;
    // The setting has to be in place before the window is built from it.
    settings.chartLogScale = true;
    Window w(settings);
    RecordFactory make;
    // On a linear axis up to 100000 the reading of 10 would lie within a ten-thousandth of the
    // height from zero.
    for (double megohms : {10.0, 1000.0, 100000.0})
        w.live(make.ir(megohms));
    QCPAxis *y = w.plot()->yAxis;
    QCOMPARE(y->scaleType(), QCPAxis::stLogarithmic);
    QCOMPARE(y->label(), QStringLiteral("RES (MΩ)"));
    // A logarithmic axis cannot reach zero, so the lower bound has to be positive and still leave
    // room below the smallest reading.
    QVERIFY2(y->range().lower > 0.0 && y->range().lower < 10.0, qPrintable(text(y->range())));
    QVERIFY(y->range().upper > 100000.0);

    // The same axis object is used for the new mode, so both its scale and its label have to be
    // changed back.
    w.live(make.volt(230));
    QCOMPARE(y->scaleType(), QCPAxis::stLinear);
    QCOMPARE(y->label(), QStringLiteral("VOLT (V)"));
}

void TestWindowChart::logScaleFromContextMenu()
{
    Window w;
    show(w);
    RecordFactory make;
    w.live(make.ir(50));
    QCOMPARE(w.plot()->yAxis->scaleType(), QCPAxis::stLinear);

    // Tick the entry inside the menu's own loop.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions()) {
                if (action->isCheckable())
                    action->trigger();
            }
            // Closing the menu ends its loop and lets sendEvent() return; without this the test
            // would hang.
            menu->close();
        }
    });
    // The timer must be running before the event is sent, because no line after that is reached
    // while the menu is open.
    poll.start();
    const QPoint local = w.plot()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, w.plot()->mapToGlobal(local));
    QApplication::sendEvent(w.plot(), &event);
    poll.stop();

    QCOMPARE(w.plot()->yAxis->scaleType(), QCPAxis::stLogarithmic);
    QSettings ini(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
    // The choice must also be written to the settings file, not just applied to the chart on
    // screen.
    QCOMPARE(ini.value(QString::fromLatin1(OptionKeys::ChartLogScale)).toString(), QStringLiteral("true"));
}

void TestWindowChart::testsAreNotJoined_data()
{
    // Readings as "seconds:testing:megohms", ">" before the value for above range; the
    // chart's values with "gap" for a break in the line.
    QTest::addColumn<QString>("readings");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<int>("markers");

    QTest::newRow("one test") << "1:1:10 2:1:20 3:1:30" << "10 20 30" << 0;
    // The third reading comes with testing off and still belongs to the line. The break comes
    // before the first reading of the next test.
    QTest::newRow("idle, then a new test") << "1:1:10 2:1:20 2:0:20 1:1:5" << "10 20 20 gap 5" << 0;
    // No idle reading separates the two tests here; the drop from 60 seconds to 1 alone has to
    // cause the break.
    QTest::newRow("time goes back") << "1:1:10 60:1:20 1:1:5 2:1:6" << "10 20 gap 5 6" << 0;
    // Above range, the value is drawn at the limit itself, and each such reading also gets a
    // marker.
    QTest::newRow("above range at its limit") << "1:1:10 2:1:>10000000 3:1:>10000000"
                                              << "10 10000000 10000000" << 2;
}

void TestWindowChart::testsAreNotJoined()
{
    QFETCH(QString, readings);
    QFETCH(QString, chart);
    QFETCH(int, markers);
    Window w;
    RecordFactory make;
    // For example, "2:1:>10000000" splits into 2 seconds, testing on and the value text, whose
    // leading sign sets the over-range flag before it is removed for the conversion.
    for (const QString &item : readings.split(QLatin1Char(' '))) {
        const QStringList f = item.split(QLatin1Char(':'));
        QString value = f[2];
        const bool over = value.startsWith(QLatin1Char('>'));
        auto r = make.ir(value.remove(QLatin1Char('>')).toDouble(), f[1] == QLatin1String("1"));
        // The test time is packed with minutes in the high byte and seconds in the low byte: 60
        // seconds becomes 1 << 8, which is 256, and 2 seconds stays 2.
        r->irTime = quint16(((f[0].toInt() / 60) << 8) | (f[0].toInt() % 60));
        r->resOver = over;
        w.live(r);
    }
    QStringList got;
    // Ten digits keep 10000000 written out; the default of six would turn it into an exponent and
    // the comparison would fail.
    for (double v : w.values())
        got << (std::isnan(v) ? QStringLiteral("gap") : QString::number(v, 'g', 10));
    QCOMPARE(got.join(QLatin1Char(' ')), chart);
    // The second graph holds the above-range markers, apart from the line itself.
    QCOMPARE(w.plot()->graph(1)->data()->size(), markers);
}

// The PI is 0 for ten minutes: the resistance is drawn beside it, on the right-hand axis,
// RES1 up to Time-Set1 and RES2 after it.
void TestWindowChart::resistanceDuringRatioTest()
{
    Window w;
    RecordFactory make;
    // Feeds one live reading with an index of 0 and two resistances in GΩ. The times are packed as
    // minutes and seconds in two bytes, so 1 << 8 is one minute and 10 << 8 is ten.
    auto pi = [&](int seconds, double res1Gohm, double res2Gohm) {
        auto r = make.pi(0.0);
        r->testTime = quint16(((seconds / 60) << 8) | (seconds % 60));
        r->timeSet = quint16(1 << 8);
        r->timeSet2 = quint16(10 << 8);
        r->res.value = res1Gohm;
        r->res.unit = QStringLiteral("GΩ");
        r->res2.value = res2Gohm;
        r->res2.unit = QStringLiteral("GΩ");
        w.live(r);
    };
    // At 30 and 60 seconds the first resistance counts, since the limit of one minute is
    // inclusive: 1400 and 2000 in megohms. At 61 seconds the second one is due but still 0, so no
    // point is added. At 300 seconds it gives 3900.
    pi(30, 1.4, 0.0);
    pi(60, 2.0, 0.0);
    pi(61, 2.0, 0.0); // RES2 has no reading yet
    pi(300, 2.0, 3.9);
    // The resistance has a graph of its own, so the zeros of the index stay on the main one.
    QCPGraph *res = w.plot()->graph(2);
    QVERIFY(res->visible());
    QVERIFY(w.plot()->yAxis2->visible());
    QStringList got;
    for (auto it = res->data()->constBegin(); it != res->data()->constEnd(); ++it)
        got << QString::number(it->value);
    QCOMPARE(got.join(QLatin1Char(' ')), QStringLiteral("1400 2000 3900"));
    QVERIFY(w.plot()->yAxis2->range().contains(3900));

    // Another mode: the right-hand axis goes.
    w.live(make.ir(100));
    // The graph and its axis are hidden rather than removed, so the pointer taken above can still
    // be used here.
    QVERIFY(!res->visible());
    QVERIFY(!w.plot()->yAxis2->visible());
}

// Supplies main() with a Qt application around the test object. The include after it brings in the
// meta-object code, which is needed there because the class is declared in a source file and not
// in a header.
QTEST_MAIN(TestWindowChart)
#include "tst_window_chart.moc"
