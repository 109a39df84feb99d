/*
 * Drives a harness window and compares what it shows: table rows, chart points, panel labels,
 * buttons and message boxes. The earlier tests make records with RecordFactory and hand them in
 * through live() and stored(), while the later ones load a scenario into VirtualInstrument, call
 * start() and poll until the readings have come through MyDMM. The virtual instrument is shared by
 * all tests of the process, so init() resets its count and statistics, and a test loads its
 * scenario before it starts the link. Answers for an Operator are queued before the action that
 * opens the box.
 */
#include "WindowHarness.h"

#include <cmath>

#include "VirtualInstrument.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace harness;

namespace {

constexpr int Patience = 15000; // ms; generous, the link needs only a fraction of it

} // namespace

// Connecting, running and recording: the recording rules with records handed to the
// window as the link hands them, then the whole road from the virtual instrument.
class TestWindowLive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Recording rules.
    void samplePointsLimit();
    void sampleInterval_data();
    void sampleInterval();
    void samplingTimerRuns();
    void negativeIntervalGatesNothing();
    void recordAtTesttime_data();
    void recordAtTesttime();

    // Mode switching and the stored view.
    void liveTableFollowsMode();
    void storedModeButtons_data();
    void storedModeButtons();
    void pageSwitchRebuildsChart();
    void storedRecordBringsStoredPage_data();
    void storedRecordBringsStoredPage();
    void tableShowsNewestRow_data();
    void tableShowsNewestRow();
    void tableLaidOutPerRefresh();
    void clearEmptiesTableOnShow_data();
    void clearEmptiesTableOnShow();

    // The link, on the virtual instrument.
    void scenarioPerMode_data();
    void scenarioPerMode();
    void startAndStop();
    void noDevice();
    void openFails();
    void chooser_data();
    void chooser();
    void pauseKeepsPanelLive();
    void storedDumpPerMode_data();
    void storedDumpPerMode();
    void memoryDumpFillsEveryStoredTable();
    void lostLinkKeepsData();
    void destroyedWithLinkOpen();

private:
    void start(Window &w);

    QTemporaryDir m_dir;
    // Where the process was before initTestCase() moved it into m_dir. The tests leave that
    // directory again before QTemporaryDir removes it.
    QString m_oldDir;
};

void TestWindowLive::initTestCase()
{
    setUpApplication();
    QVERIFY(m_dir.isValid());
    m_oldDir = QDir::currentPath();
    // Whatever is read or written by a relative path during the tests now lands in the temporary
    // directory and not in the directory the test was started from.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestWindowLive::cleanupTestCase()
{
    QDir::setCurrent(m_oldDir);
}

void TestWindowLive::init()
{
    // noDevice() leaves the count at 0 and chooser() leaves it at 2. Without this line the next
    // test would find no instrument, or would be stopped by the chooser.
    VirtualInstrument::setInstrumentCount(1);
    VirtualInstrument::resetStats();
}

void TestWindowLive::start(Window &w)
{
    // The spy is set up before the trigger, since the link may already be open when trigger()
    // returns. In that case wait() would sit out its whole time, so the count is asked first.
    QSignalSpy opened(w.dmm(), &MyDMM::opened);
    w.action("actionStart")->trigger();
    QVERIFY(opened.count() > 0 || opened.wait(Patience));
    QVERIFY(w.dmm()->actived());
}

// ---- recording rules -------------------------------------------------------------------

void TestWindowLive::samplePointsLimit()
{
    Window::Settings settings;
    settings.samplePoints = 5;
    Window w(settings);
    RecordFactory make;

    // Seven readings, 100 to 106, against a limit of five. The table and chart stop at five, while
    // the panel goes on to the last one, 106.
    for (int i = 0; i < 7; ++i)
        w.live(make.ir(100 + i));
    QCOMPARE(w.liveRows(), 5);
    QCOMPARE(w.points(), 5);
    QCOMPARE(w.label("lcdMain"), QStringLiteral("106.00 MΩ")); // the panel stays live

    // Nor does a reading of another mode get in, or switch the table.
    w.live(make.pi(3.5));
    QCOMPARE(w.label("lcdTop1"), QStringLiteral("PI"));
    QCOMPARE(w.chartTitle(), QStringLiteral("IR"));
    QCOMPARE(w.liveRows(), 5);

    Operator answering;
    answering.answers << QStringLiteral("Yes");
    w.action("actionClear")->trigger();
    // Clearing makes room under the limit. The same PI reading that was turned away before is now
    // recorded, and it takes the table and the chart over to its own mode.
    QCOMPARE(w.liveRows(), 0);
    w.live(make.pi(3.5));
    QCOMPARE(w.chartTitle(), QStringLiteral("PI"));
    QCOMPARE(w.liveRows(), 1);
}

// Steps: r a reading, t a tick of the sampling timer, s / l the Stored / Live page,
// p the Pause action.
void TestWindowLive::sampleInterval_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("recorded");

    // With an interval set, a reading is recorded only if a tick came before it. Before the first
    // tick nothing gets through, not even the first reading.
    QTest::newRow("no tick, nothing recorded") << "rrr" << 0;
    QTest::newRow("one reading per tick") << "trrr" << 1;
    QTest::newRow("each tick lets one through") << "trtrtr" << 3;
    // A tick is remembered as a flag and not as a count: three ticks in a row still let only the
    // first of the three readings through.
    QTest::newRow("ticks do not add up") << "tttrrr" << 1;
    // The reading that arrives while the Stored page is on show uses up the tick. The one after
    // the return to the Live page finds none left, so one row results and not two.
    QTest::newRow("Stored page records on a tick") << "tsrlr" << 1;
    QTest::newRow("tick after the page switch") << "tsrltr" << 2;
    // Pause is pressed twice, so recording is on again when the readings come, but the tick from
    // before the pause is gone and both are turned away.
    QTest::newRow("pause drops a due tick") << "tpprr" << 0;
    // Pause is pressed once and stays on to the end, so neither reading is recorded in spite of
    // the tick.
    QTest::newRow("paused reading keeps the tick") << "ptrr" << 0;
}

void TestWindowLive::sampleInterval()
{
    QFETCH(QString, steps);
    QFETCH(int, recorded);

    Window::Settings settings;
    settings.sampleInterval = 3600 * 1000; // the real timer never fires during the test
    Window w(settings);
    RecordFactory make;
    int readings = 0;
    for (QChar step : steps) {
        switch (step.toLatin1()) {
        case 'r':
            // The counter gives each reading a value of its own, whatever other steps lie between
            // them.
            w.live(make.ir(100 + readings++));
            break;
        case 't':
            w.tick();
            break;
        case 's':
            w.pages()->setCurrentIndex(1);
            break;
        case 'l':
            w.pages()->setCurrentIndex(0);
            break;
        case 'p':
            w.action("actionPause")->trigger();
            break;
        }
    }
    // The chart belongs to the page on show, so the Live page has to be in front before its points
    // are compared with the recorded readings.
    w.pages()->setCurrentIndex(0);
    QCOMPARE(w.liveRows(), recorded);
    QCOMPARE(w.points(), recorded);
}

// The interval from the settings starts a real timer whose ticks let readings through.
void TestWindowLive::samplingTimerRuns()
{
    Window::Settings settings;
    settings.sampleInterval = 20;
    Window w(settings);
    RecordFactory make;
    // Each poll hands in another reading before it looks at the table, because a tick records
    // nothing by itself. Two rows need two ticks, which shows that the timer repeats. The outer
    // parentheses keep the comma expression together as one macro argument.
    QTRY_VERIFY_WITH_TIMEOUT((w.live(make.ir(100)), w.liveRows() >= 2), Patience);
}

// A negative interval in a hand-edited options.ini starts no timer; it must not hold
// every reading back for ever.
void TestWindowLive::negativeIntervalGatesNothing()
{
    Window::Settings settings;
    settings.sampleInterval = -5;
    Window w(settings);
    RecordFactory make;
    for (int i = 0; i < 3; ++i)
        w.live(make.ir(100 + i));
    // The window is never ticked here. Were the negative value taken as an interval, the count
    // would be 0, as in the first row of sampleInterval_data().
    QCOMPARE(w.liveRows(), 3);
}

void TestWindowLive::recordAtTesttime_data()
{
    QTest::addColumn<bool>("onlyAtTesttime");
    QTest::addColumn<QSharedPointer<DMMData>>("record");
    QTest::addColumn<bool>("recorded");

    RecordFactory make;
    // The column holds pointers to the base record, so each concrete record is cast to it. A row
    // whose type differs from the column's would be refused by the test framework.
    QTest::newRow("off, IR idle") << false << make.ir(10, false).staticCast<DMMData>() << true;
    QTest::newRow("on, IR idle") << true << make.ir(10, false).staticCast<DMMData>() << false;
    QTest::newRow("on, IR testing") << true << make.ir(10, true).staticCast<DMMData>() << true;
    // A voltage reading is recorded even when idle, although the setting is on: the rule about
    // testing does not apply to VOLT. The RES row below shows that resistance, unlike voltage, is
    // held back.
    auto volt = make.volt(230);
    volt->testing = false;
    QTest::newRow("on, VOLT idle") << true << volt.staticCast<DMMData>() << true;
    auto res = make.make<DMMDataRES>(DMMData::dmRES, false);
    res->res = box("0.52", 0.52, "Ω");
    QTest::newRow("on, RES idle") << true << res.staticCast<DMMData>() << false;
}

void TestWindowLive::recordAtTesttime()
{
    QFETCH(bool, onlyAtTesttime);
    QFETCH(QSharedPointer<DMMData>, record);
    QFETCH(bool, recorded);

    Window::Settings settings;
    settings.recordAtTesttime = onlyAtTesttime;
    Window w(settings);
    // The record was already made in the data function. The factory starts 100 seconds earlier, so
    // the PI readings made here carry earlier times than the record that follows them.
    RecordFactory make(record->dateTime.addSecs(-100));
    // Start from recorded PI readings, so that following the reading's mode shows.
    w.live(make.pi(2.5));
    w.live(make.pi(3.0));
    QCOMPARE(w.chartTitle(), QStringLiteral("PI"));

    w.live(record);
    // The panel leaves the mode label empty for IR and names every other mode used here.
    QCOMPARE(w.label("lcdTop1"), record->mode == DMMData::dmIR ? QString()
                                                               : DMMData::modeText(record->mode));
    // The table follows the reading's mode even when the reading is not recorded.
    QCOMPARE(w.chartTitle(), DMMData::modeText(record->mode));
    // The two PI readings stay in the PI table, so the table now bound holds either the new record
    // alone or nothing.
    QCOMPARE(w.liveRows(), recorded ? 1 : 0);
    QCOMPARE(w.points(), recorded ? 1 : 0);
}

// ---- mode switching --------------------------------------------------------------------

void TestWindowLive::liveTableFollowsMode()
{
    Window w;
    RecordFactory make;
    for (int i = 0; i < 3; ++i)
        w.live(make.ir(100 + i));
    // The pointer is kept to prove later that returning to IR binds this same model again, with
    // its rows, and not a fresh one.
    DataModel *irModel = w.liveModel();
    QCOMPARE(w.liveRows(), 3);

    w.live(make.pi(2.5));
    w.live(make.pi(3.5));
    QVERIFY(w.liveModel() != irModel);
    QCOMPARE(w.liveRows(), 2);
    // The parentheses around the list are needed: without them the macro would take the comma
    // between the values for one between its own arguments.
    QCOMPARE(w.values(), (QList<double>{2.5, 3.5}));
    QCOMPARE(w.chartTitle(), QStringLiteral("PI"));
    QCOMPARE(w.graph()->name(), QStringLiteral("PI"));
    // A ratio has no unit.
    QCOMPARE(w.plot()->yAxis->label(), w.liveModel()->getMainTitle());

    // Back to IR: the earlier rows are still there and the chart is rebuilt from them.
    w.live(make.ir(200));
    QCOMPARE(w.liveModel(), irModel);
    // Three rows from before the PI readings and the new one. The two PI rows do not count here,
    // as each mode keeps a table of its own.
    QCOMPARE(w.liveRows(), 4);
    QCOMPARE(w.values(), (QList<double>{100, 101, 102, 200}));
    QCOMPARE(w.plot()->yAxis->label(), QStringLiteral("RES (MΩ)"));
}

void TestWindowLive::storedModeButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");  // the chart afterwards
    QTest::addColumn<int>("points");

    // Live IR readings are on the chart; the stored IR table is bound and empty. Not
    // forced, the unchanged mode leaves the live points on the chart.
    QTest::newRow("the checked button changes nothing") << "btnStoredIR" << "IR" << 3;
    QTest::newRow("PI, with stored records") << "btnStoredPI" << "PI" << 2;
    QTest::newRow("CAP, without stored records") << "btnStoredCAP" << "CAP" << 0;
}

void TestWindowLive::storedModeButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(int, points);

    Window w;
    RecordFactory make;
    // Stored PI records; the operator goes back to the stored IR table and then to the
    // Live page, where IR readings are recorded.
    w.stored(make.pi(1.5));
    w.stored(make.pi(2.5));
    // Storing the PI records has checked the PI button. This click goes back to IR, so that in the
    // first data row the button under test is one that is already checked.
    w.find<QPushButton>("btnStoredIR")->click();
    QCOMPARE(w.chartTitle(), QStringLiteral("IR"));
    w.pages()->setCurrentIndex(0);
    for (int i = 0; i < 3; ++i)
        w.live(make.ir(100 + i));
    QCOMPARE(w.points(), 3);

    auto *target = w.find<QPushButton>(qPrintable(button));
    target->click();
    QVERIFY(target->isChecked());
    QCOMPARE(w.chartTitle(), title);
    QCOMPARE(w.points(), points);
    // Only the start is compared, because a unit may follow the title on the axis, as in "RES
    // (MΩ)".
    QVERIFY(w.plot()->yAxis->label().startsWith(w.storedModel()->getMainTitle()));
    // The IR row is left out because chart and table differ there: the chart still shows the three
    // live points while the stored IR table is empty.
    if (button != QLatin1String("btnStoredIR"))
        QCOMPARE(w.storedRows(), points);
}

void TestWindowLive::pageSwitchRebuildsChart()
{
    Window w;
    RecordFactory make;
    for (int i = 0; i < 3; ++i)
        w.live(make.ir(100 + i));
    w.stored(make.ir(500));
    w.stored(make.ir(600));
    // Nobody has turned the page: handing in a stored record brings the Stored page to the front
    // by itself.
    QCOMPARE(w.pages()->currentIndex(), 1);
    QCOMPARE(w.values(), (QList<double>{500, 600}));

    // Same mode on both sides, and still the chart is rebuilt on every switch.
    w.pages()->setCurrentIndex(0);
    QCOMPARE(w.values(), (QList<double>{100, 101, 102}));
    w.pages()->setCurrentIndex(1);
    QCOMPARE(w.values(), (QList<double>{500, 600}));
    w.pages()->setCurrentIndex(0);

    // The first live reading after stored records were shown is recorded as usual.
    w.live(make.ir(103));
    // The chart goes on from the live rows 100 to 102. Had the stored points 500 and 600 been left
    // in it, they would show up in this list.
    QCOMPARE(w.values(), (QList<double>{100, 101, 102, 103}));
    QCOMPARE(w.liveRows(), 4);
}

void TestWindowLive::storedRecordBringsStoredPage_data()
{
    QTest::addColumn<int>("mode");
    for (DMMData::DataMode mode : {DMMData::dmIR, DMMData::dmTime, DMMData::dmPI, DMMData::dmDAR,
                                   DMMData::dmCOMP, DMMData::dmCAP, DMMData::dmVOLT,
                                   DMMData::dmRES})
        QTest::newRow(qPrintable(DMMData::modeText(mode))) << int(mode);
}

void TestWindowLive::storedRecordBringsStoredPage()
{
    QFETCH(int, mode);

    Window w;
    RecordFactory make;
    for (int i = 0; i < 3; ++i)
        w.live(make.ir(100 + i));

    // The page is to change without currentChanged and the button to become checked without
    // clicked, so these spies must stay at zero. Anything tied to those signals would otherwise
    // run as though the operator had acted.
    QSignalSpy pageChanged(w.pages(), &QTabWidget::currentChanged);
    QList<QPushButton *> buttons = w.find<QFrame>("frame")->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 8);
    // A QSignalSpy is a QObject and cannot be copied, so the list holds pointers to the spies.
    QList<QSharedPointer<QSignalSpy>> clicks;
    for (QPushButton *button : buttons)
        clicks << QSharedPointer<QSignalSpy>::create(button, &QPushButton::clicked);

    QSharedPointer<DMMData> record;
    switch (mode) {
    case DMMData::dmPI: record = make.pi(3.5); break;
    case DMMData::dmVOLT: record = make.volt(230); break;
    case DMMData::dmCAP: {
        auto cap = make.make<DMMDataCAP>(DMMData::dmCAP);
        cap->cap = box("0.25", 0.25, "μF");
        record = cap;
        break;
    }
    case DMMData::dmDAR: {
        auto dar = make.make<DMMDataDAR>(DMMData::dmDAR);
        dar->darValue = box("1.25", 1.25, "");
        record = dar;
        break;
    }
    case DMMData::dmTime: {
        auto time = make.make<DMMDataTime>(DMMData::dmTime);
        time->res = box("2.00", 2, "GΩ");
        record = time;
        break;
    }
    case DMMData::dmCOMP: {
        auto comp = make.make<DMMDataCOMP>(DMMData::dmCOMP);
        comp->res = box("2.00", 2, "GΩ");
        comp->result = 2;
        record = comp;
        break;
    }
    case DMMData::dmRES: {
        auto res = make.make<DMMDataRES>(DMMData::dmRES);
        res->res = box("0.52", 0.52, "Ω");
        record = res;
        break;
    }
    // Only dmIR comes here. A mode added to the data function without a case of its own would be
    // given an IR record, and the checks on buttons and title below would fail.
    default: record = make.ir(700); break;
    }
    const QString panelBefore = w.label("lcdMain");
    w.stored(record);

    QCOMPARE(w.pages()->currentIndex(), 1);
    QCOMPARE(pageChanged.count(), 0);
    // Each button carries its mode in the StoredMode property. The comparison covers all eight, so
    // it also fails if the previous button has stayed checked.
    for (QPushButton *button : buttons) {
        QCOMPARE(button->isChecked(), button->property("StoredMode").toInt() == mode);
    }
    for (const auto &spy : clicks)
        QCOMPARE(spy->count(), 0);
    // The three live IR readings do not count, even when the stored record is IR too: live and
    // stored rows are kept in separate tables.
    QCOMPARE(w.storedRows(), 1);
    QCOMPARE(w.points(), 1);
    QCOMPARE(w.chartTitle(), DMMData::modeText(DMMData::DataMode(mode)));
    QVERIFY(w.plot()->yAxis->label().startsWith(w.storedModel()->getMainTitle()));
    // Stored records never reach the panel; the live rows stay.
    QCOMPARE(w.label("lcdMain"), panelBefore);
    w.pages()->setCurrentIndex(0);
    QCOMPARE(w.liveRows(), 3);
}

void TestWindowLive::tableShowsNewestRow_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("live table") << false;
    QTest::newRow("stored table") << true;
}

void TestWindowLive::tableShowsNewestRow()
{
    QFETCH(bool, stored);

    Window w;
    // A view that is not on show may put off its layout, and then its scroll range means nothing.
    // The checks below need a window that is really exposed.
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    auto *view = w.find<QTableView>(stored ? "tvStored" : "tv1");
    RecordFactory make;
    constexpr int Rows = 60;
    for (int i = 0; i < Rows; ++i) {
        if (stored)
            w.stored(make.ir(100 + i));
        else
            w.live(make.ir(100 + i));
    }
    // First make sure that the rows overflow the view. With a maximum of 0 the next comparison
    // would hold without any scrolling.
    QTRY_VERIFY_WITH_TIMEOUT(view->verticalScrollBar()->maximum() > 0, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(view->verticalScrollBar()->value(),
                              view->verticalScrollBar()->maximum(), Patience);
    // Looks up the row two pixels above the lower edge. It must be the last one, index 59 for 60
    // rows.
    QCOMPARE(view->rowAt(view->viewport()->height() - 2), Rows - 1);

    // A row after a quiet spell is shown at once, the table laid out for it as before the
    // rows that waited for a refresh.
    QTest::qWait(3 * DisplayPacer::PeriodMs);
    // Three refresh periods have passed without a reading, so this row does not join a burst
    // already under way. It becomes index 60, which is the value of Rows.
    if (stored)
        w.stored(make.ir(100 + Rows));
    else
        w.live(make.ir(100 + Rows));
    QTRY_COMPARE_WITH_TIMEOUT(view->rowAt(view->viewport()->height() - 2), Rows, Patience);
}

// Rows arriving between two refreshes wait for the refresh to lay the table out: laid out
// for every row, the row header would recompute the position of every row each time, and
// each reading of a long test would cost more than the one before.
void TestWindowLive::tableLaidOutPerRefresh()
{
    Window w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    auto *pacer = w.window->findChild<DisplayPacer *>();
    QVERIFY(pacer);
    auto *view = w.find<QTableView>("tv1");
    RecordFactory make;
    w.live(make.ir(100));
    // The first row's own refresh has to be over before the counting starts, or its layout would
    // be charged to the burst.
    QTRY_COMPARE(pacer->pending(), 0);

    // Once the rows overflow the view, laying out the table with more rows changes the scroll
    // range. The signal therefore serves as a count of layouts.
    QSignalSpy ranges(view->verticalScrollBar(), &QScrollBar::rangeChanged);
    const qint64 before = pacer->refreshes();
    constexpr int Rows = 200;
    // One row is already there, so numbering from 1 makes i the index of the row being added. The
    // last index is then 200, the value of Rows, as the final check expects.
    for (int i = 1; i <= Rows; ++i) {
        // As the link delivers them, the event loop turning in between.
        emit w.dmm()->updateLiveData(make.ir(100 + i));
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(pacer->pending(), 0);
    // At most one layout for each refresh, not exactly one: a refresh that leaves the scroll range
    // as it was sends no signal. With a layout for each row, the count would approach 200 whatever
    // the number of refreshes.
    QVERIFY2(ranges.count() <= pacer->refreshes() - before,
             qPrintable(QStringLiteral("%1 layouts in %2 refreshes")
                            .arg(ranges.count())
                            .arg(pacer->refreshes() - before)));
    QTRY_COMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    QCOMPARE(view->rowAt(view->viewport()->height() - 2), Rows);
}

void TestWindowLive::clearEmptiesTableOnShow_data()
{
    QTest::addColumn<bool>("storedPage");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("liveAfter");
    QTest::addColumn<int>("storedAfter");

    QTest::newRow("Live page, yes") << false << "Yes" << 0 << 2;
    QTest::newRow("Live page, no") << false << "No" << 3 << 2;
    // An empty answer stands for a box closed without a choice. The test turns it into "close" for
    // the Operator, and the outcome has to equal that of No.
    QTest::newRow("Live page, box closed") << false << "" << 3 << 2;
    QTest::newRow("Stored page, yes") << true << "Yes" << 3 << 0;
    QTest::newRow("Stored page, no") << true << "No" << 3 << 2;
}

void TestWindowLive::clearEmptiesTableOnShow()
{
    QFETCH(bool, storedPage);
    QFETCH(QString, answer);
    QFETCH(int, liveAfter);
    QFETCH(int, storedAfter);

    Window w;
    RecordFactory make;
    for (int i = 0; i < 3; ++i)
        w.live(make.ir(100 + i));
    w.stored(make.ir(500));
    w.stored(make.ir(600));
    // The stored records have brought the Stored page to the front, so the page to be cleared is
    // chosen explicitly. The action works on the page on show and leaves the other table alone.
    w.pages()->setCurrentIndex(storedPage ? 1 : 0);
    // Three points on the Live page or two on the Stored page. A refused clearing must leave
    // exactly this number in the chart.
    const int pointsBefore = w.points();

    Operator answering;
    answering.answers << (answer.isEmpty() ? QStringLiteral("close") : answer);
    w.action("actionClear")->trigger();
    QCOMPARE(answering.seen.size(), 1);
    const Seen &box = answering.seen.first();
    QCOMPARE(box.title, QStringLiteral("Clear Data"));
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to clear all data?"));
    // With No as the default, pressing Enter by habit does not throw the readings away.
    QCOMPARE(box.defaultButton, int(QMessageBox::No));
    QCOMPARE(w.points(), answer == QLatin1String("Yes") ? 0 : pointsBefore);

    w.pages()->setCurrentIndex(0);
    QCOMPARE(w.liveRows(), liveAfter);
    w.pages()->setCurrentIndex(1);
    QCOMPARE(w.storedRows(), storedAfter);
}

// ---- the link --------------------------------------------------------------------------

void TestWindowLive::scenarioPerMode_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("mode");
    // One number for each line of the scenario, in the chart's unit. Insulation resistance is
    // plotted in MΩ, so 2.5GΩ is expected as 2500. The label columns after it describe only the
    // last line, since the panel shows the newest reading.
    QTest::addColumn<QList<double>>("points");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("main");
    QTest::addColumn<bool>("lamp");
    QTest::addColumn<QString>("right11");
    QTest::addColumn<QString>("right21");
    QTest::addColumn<QString>("right21Style");
    QTest::addColumn<QString>("greater");

    QTest::newRow("IR") << "live IR vset=500 vout=498 res=2.5GΩ lc=0.5nA testing=1 irTime=00:01\n"
                           "live IR vset=500 vout=500 res=3.25GΩ lc=0.25nA testing=1 irTime=00:02 dar=1.5\n"
        << "IR" << QList<double>{2500, 3250} << "" << "3.25 GΩ" << true << "1.50 " << "  0 " << ""
        << " ";
    // The second line ends the test with testing=0, so the lamp is expected to be out although the
    // first line had lit it.
    QTest::newRow("Time") << "live Time vset=1000 vout=1000 res=1.5GΩ lc=0.5uA testTime=00:05 timeSet=01:00 testing=1\n"
                             "live Time vset=1000 vout=0 res=1.75GΩ lc=0nA testTime=01:00 timeSet=01:00 testing=0\n"
        << "Time" << QList<double>{1500, 1750} << "Time" << "1.75 GΩ" << false << "" << "" << ""
        << " ";
    // The first character of lcdRight21 is a place for the sign: res2Over=1 gives ">8.75 GΩ",
    // while the DAR row below, without it, has a blank there, " 2.25 GΩ".
    QTest::newRow("PI") << "live PI vset=2500 vout=2500 lc=0.5uA testTime=01:00 timeSet=01:00 timeSet2=10:00 testing=1 res=2.5GΩ piValue=1.25\n"
                           "live PI vset=2500 vout=2500 lc=0.25uA testTime=10:00 timeSet=01:00 timeSet2=10:00 testing=1 res=2.5GΩ res2=8.75GΩ res2Over=1 piValue=3.5\n"
        << "PI" << QList<double>{1.25, 3.5} << "PI" << "3.50 " << true << " 2.50 GΩ" << ">8.75 GΩ"
        << "" << " ";
    QTest::newRow("DAR") << "live DAR vset=1000 vout=1000 lc=0.5uA testTime=00:15 timeSet=00:15 timeSet2=01:00 testing=1 res=1.5GΩ darValue=1.25\n"
                            "live DAR vset=1000 vout=1000 lc=0.5uA testTime=01:00 timeSet=00:15 timeSet2=01:00 testing=1 res=1.5GΩ res2=2.25GΩ darValue=1.5\n"
        << "DAR" << QList<double>{1.25, 1.5} << "DAR" << "1.50 " << true << " 1.50 GΩ" << " 2.25 GΩ"
        << "" << " ";
    // The first line has no result yet and the second has passed. Both are plotted as 2500, and
    // the label and its colour come from the second.
    QTest::newRow("COMP pass") << "live COMP vset=500 vout=500 resComp=100M res=2.5GΩ lc=0.25uA result=none testing=1\n"
                                  "live COMP vset=500 vout=500 resComp=100M res=2.5GΩ lc=0.25uA result=pass testing=1\n"
        << "COMP" << QList<double>{2500, 2500} << "COMP" << "2.50 GΩ" << true << "100 MΩ" << "PASS"
        << "color:#00ff00" << " ";
    QTest::newRow("COMP fail") << "live COMP vset=500 vout=490 resComp=100M res=35.5MΩ lc=14.5uA result=fail testing=1 resOver=0\n"
        << "COMP" << QList<double>{35.5} << "COMP" << "35.5 MΩ" << true << "100 MΩ" << "FAIL"
        << "color:#ff0000" << " ";
    QTest::newRow("CAP") << "live CAP cap=0.25uF vset=500 testing=1\n"
        << "CAP" << QList<double>{0.25} << "CAP" << "0.25 μF" << true << "" << "" << "" << " ";
    QTest::newRow("VOLT") << "live VOLT volt=230 acdc=AC\nlive VOLT volt=-12 acdc=DC\n"
        << "VOLT" << QList<double>{230, -12} << "VOLT" << "-12 V" << false << "DC" << "" << ""
        << " ";
    // The status OL replaces the number, so the second point is NaN and not the 0 given as res.
    // over=1 puts the ">" into lcdGreaterSign.
    QTest::newRow("RES") << "live RES res=0.5 testing=1\nlive RES res=0 status=OL over=1 testing=1\n"
        << "RES" << QList<double>{0.5, qQNaN()} << "RES" << "OL Ω" << true << "" << "" << "" << ">";
}

void TestWindowLive::scenarioPerMode()
{
    QFETCH(QString, scenario);
    QFETCH(QString, mode);
    QFETCH(QList<double>, points);
    QFETCH(QString, top);
    QFETCH(QString, main);
    QFETCH(bool, lamp);
    QFETCH(QString, right11);
    QFETCH(QString, right21);
    QFETCH(QString, right21Style);
    QFETCH(QString, greater);

    QString error;
    // The interval goes in front of the scenario so that it holds for all its lines. The error
    // text is shown if the scenario cannot be read, which helps when a data row has been mistyped.
    QVERIFY2(VirtualInstrument::useScenarioText(QStringLiteral("interval 20\n") + scenario, &error),
             qPrintable(error));
    Window w;
    start(w);
    QTRY_COMPARE_WITH_TIMEOUT(w.liveRows(), points.size(), Patience);
    w.settle();
    QCOMPARE(w.chartTitle(), mode);
    // "OL" is a word, not a reading: a gap (NaN) in the chart.
    const QList<double> values = w.values();
    // The lengths are compared before the loop, as it uses the same index in both lists.
    QCOMPARE(values.size(), points.size());
    // NaN is not equal even to itself, so an expected gap is tested with isnan() and only the
    // other values with ==.
    for (int i = 0; i < points.size(); ++i)
        QVERIFY2(std::isnan(points[i]) ? std::isnan(values[i]) : values[i] == points[i], qPrintable(QString::number(i)));
    QCOMPARE(w.label("lcdTop1"), top);
    QCOMPARE(w.label("lcdMain"), main);
    QCOMPARE(w.style("lcdTesting"),
             lamp ? QStringLiteral("background-color:#ff0000") : QString());
    QCOMPARE(w.label("lcdRight11"), right11);
    QCOMPARE(w.label("lcdRight21"), right21);
    QCOMPARE(w.style("lcdRight21"), right21Style);
    QCOMPARE(w.label("lcdGreaterSign"), greater);
    // Each row holds the record the chart plotted.
    for (int row = 0; row < points.size(); ++row)
        QCOMPARE(w.liveModel()->index(row, 2).data().toString(), mode);
}

void TestWindowLive::startAndStop()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("live VOLT volt=230 acdc=AC")));
    Window w;
    Operator answering;
    QAction *startAction = w.action("actionStart");
    // Start can be checked only while the link is open. With no link it is a plain action, so it
    // cannot be left looking pressed when opening fails.
    QVERIFY(!startAction->isCheckable());

    start(w);
    QVERIFY(answering.seen.isEmpty()); // one instrument: no chooser
    QVERIFY(startAction->isCheckable());
    QVERIFY(startAction->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(w.label("lcdMain"), QStringLiteral("230 V"), Patience);
    QVERIFY(VirtualInstrument::stats(0).open);

    // The same action stops the link. Everything is back at once: the action is plain again and
    // the instrument is free, without any waiting.
    startAction->trigger();
    QVERIFY(!w.dmm()->actived());
    QVERIFY(!startAction->isChecked());
    QVERIFY(!startAction->isCheckable());
    QVERIFY(!VirtualInstrument::stats(0).open);
    // The panel keeps the last reading.
    QCOMPARE(w.label("lcdMain"), QStringLiteral("230 V"));
}

void TestWindowLive::noDevice()
{
    // The count is set before the press, and init() puts it back to 1 for the next test.
    VirtualInstrument::setInstrumentCount(0);
    Window w;
    Operator answering;
    w.action("actionStart")->trigger();
    QCOMPARE(answering.seen.size(), 1);
    QCOMPARE(answering.seen.first().className, QStringLiteral("QMessageBox"));
    QCOMPARE(answering.seen.first().text, QStringLiteral("No valid device found."));
    QCOMPARE(answering.seen.first().icon, int(QMessageBox::Warning));
    QCOMPARE(answering.seen.first().title, QString());
    QVERIFY(!w.dmm()->actived());
    QVERIFY(!w.action("actionStart")->isChecked());
}

void TestWindowLive::openFails()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("live VOLT volt=230 acdc=AC")));
    // Unlike noDevice(), the instrument is found here but cannot be opened, which leads to a
    // different message.
    MyDMM other; // holds the only instrument
    QVERIFY(other.open(VirtualInstrument::instrumentPath(0)));

    Window w;
    Operator answering;
    w.action("actionStart")->trigger();
    QCOMPARE(answering.seen.size(), 1);
    QCOMPARE(answering.seen.first().text, QStringLiteral("Failed to open device."));
    QCOMPARE(answering.seen.first().icon, int(QMessageBox::Warning));
    QVERIFY(!w.dmm()->actived());
    QVERIFY(!w.action("actionStart")->isChecked());
    // The failed attempt must not leave the action half switched: it is neither checked nor
    // checkable, as before the press.
    QVERIFY(!w.action("actionStart")->isCheckable());
    other.close();
}

void TestWindowLive::chooser_data()
{
    QTest::addColumn<int>("choice"); // -1: cancel
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("reading");

    // Cancelling the chooser does not cancel the start: the window goes on with the first
    // instrument in the list.
    QTest::newRow("cancel opens the first") << -1 << 0 << "230 V";
    QTest::newRow("the first") << 0 << 0 << "230 V";
    QTest::newRow("the second") << 1 << 1 << "110 V";
}

void TestWindowLive::chooser()
{
    QFETCH(int, choice);
    QFETCH(int, opened);
    QFETCH(QString, reading);

    VirtualInstrument::setInstrumentCount(2);
    // The two instruments send different voltages, so the panel itself tells which one has been
    // opened.
    QVERIFY(VirtualInstrument::setInstrumentScenarioText(0, QStringLiteral("live VOLT volt=230 acdc=AC")));
    QVERIFY(VirtualInstrument::setInstrumentScenarioText(1, QStringLiteral("live VOLT volt=110 acdc=AC")));
    const QStringList paths = {VirtualInstrument::instrumentPath(0),
                               VirtualInstrument::instrumentPath(1)};

    Window w;
    Operator answering;
    // An empty answer makes the Operator cancel the dialog, otherwise it picks the path given. It
    // is queued before start(), because the dialog appears within it.
    answering.answers << (choice < 0 ? QString() : paths.at(choice));
    start(w);
    QCOMPARE(answering.seen.size(), 1);
    const Seen &dialog = answering.seen.first();
    QCOMPARE(dialog.className, QStringLiteral("QInputDialog"));
    QCOMPARE(dialog.title, QStringLiteral("Choose the Device"));
    QCOMPARE(dialog.text, QStringLiteral("Devices"));
    QCOMPARE(dialog.items, paths); // the unrelated device is not offered

    QVERIFY(VirtualInstrument::stats(opened).open);
    // There are two instruments, numbered 0 and 1, so 1 - opened is the other one. It must not
    // have been opened even for a moment.
    QCOMPARE(VirtualInstrument::stats(1 - opened).opens, 0);
    QTRY_COMPARE_WITH_TIMEOUT(w.label("lcdMain"), reading, Patience);
}

void TestWindowLive::pauseKeepsPanelLive()
{
    // The readings repeat without end, so they are sure to keep coming during the pause. The three
    // differ in resistance and time, which lets the panel be checked against one particular
    // reading.
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral(
        "interval 15\n"
        "repeat forever\n"
        "live IR vset=500 vout=500 res=2.5GΩ lc=0.5nA testing=1 irTime=00:01\n"
        "live IR vset=500 vout=500 res=2.75GΩ lc=0.5nA testing=1 irTime=00:02\n"
        "live IR vset=500 vout=500 res=3.5GΩ lc=0.5nA testing=1 irTime=00:03\n"
        "end\n")));
    Window w;
    start(w);
    QTRY_VERIFY_WITH_TIMEOUT(w.liveRows() >= 3, Patience);

    w.action("actionPause")->trigger();
    QVERIFY(w.action("actionPause")->isChecked());
    // The counts are taken after the pause has begun. Taken before it, a reading arriving in
    // between would be recorded and upset the comparison below.
    const int rows = w.liveRows();
    const int points = w.points();
    // Each repetition starts a new test, which the chart does not join to the last: a gap.
    QVERIFY(points >= rows);

    QSignalSpy readings(w.dmm(), &MyDMM::updateLiveData);
    // Six readings are two full rounds of the three-line loop, enough to show that the link
    // delivers while the table stands still.
    QTRY_VERIFY_WITH_TIMEOUT(readings.count() >= 6, Patience);
    w.settle();
    QCOMPARE(w.liveRows(), rows);
    QCOMPARE(w.points(), points);
    QVERIFY(w.dmm()->actived());
    // The panel shows the newest reading.
    const auto last = readings.last().at(0).value<QSharedPointer<DMMData>>().staticCast<DMMDataIR>();
    // Which of the three readings came last depends on timing, so the expected texts are made from
    // the record in the spy's last entry and are not written out.
    QCOMPARE(w.label("lcdRight31"), TimeBox::convertString(last->irTime));
    QCOMPARE(w.label("lcdMain"), last->res.toString());

    w.action("actionPause")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(w.liveRows() > rows, Patience);
    QVERIFY(w.points() > points);
    // Gaps count as points but not as rows, so the chart may hold more than the table and never
    // less.
    QVERIFY(w.points() >= w.liveRows());
}

void TestWindowLive::storedDumpPerMode_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<double>>("points");
    QTest::addColumn<QString>("mode");

    // 10.0TΩ is 10,000,000 MΩ. It is plotted in spite of resOver=1: a value over range is still a
    // number, unlike the OL of the live RES scenario.
    QTest::newRow("IR") << "stored IR vset=500 vout=498 res=2.5GΩ lc=0.5nA irTime=10:00\n"
                           "stored IR vset=1000 vout=999 res=10.0TΩ resOver=1 lc=0.25nA irTime=00:30\n"
        << "btnStoredIR" << QList<double>{2500, 10000000} << "IR";
    QTest::newRow("Time") << "stored Time vset=1000 vout=1000 res=2.5GΩ lc=0.5uA testTime=01:00\n"
        << "btnStoredTime" << QList<double>{2500} << "Time";
    QTest::newRow("PI") << "stored PI vset=2500 vout=2500 res=2.5GΩ res2=8.75GΩ piValue=3.5 testTime=10:00 timeSet=01:00 timeSet2=10:00\n"
        << "btnStoredPI" << QList<double>{3.5} << "PI";
    QTest::newRow("DAR") << "stored DAR vset=1000 vout=1000 res=1.5GΩ res2=2.25GΩ darValue=1.5 testTime=01:00 timeSet=00:15 timeSet2=01:00\n"
        << "btnStoredDAR" << QList<double>{1.5} << "DAR";
    QTest::newRow("COMP") << "stored COMP vset=500 vout=500 resComp=100M res=2.5GΩ lc=0.25uA result=pass\n"
                             "stored COMP vset=500 vout=490 resComp=100M res=35.5MΩ lc=14.5uA result=fail\n"
        << "btnStoredCOMP" << QList<double>{2500, 35.5} << "COMP";
    QTest::newRow("CAP") << "stored CAP vset=500 cap=0.25uF\n"
        << "btnStoredCAP" << QList<double>{0.25} << "CAP";
    QTest::newRow("VOLT") << "stored VOLT volt=230 acdc=AC\nstored VOLT volt=-12 acdc=DC\n"
        << "btnStoredVOLT" << QList<double>{230, -12} << "VOLT";
    QTest::newRow("RES") << "stored RES res=0.5\n"
        << "btnStoredRES" << QList<double>{0.5} << "RES";
}

void TestWindowLive::storedDumpPerMode()
{
    QFETCH(QString, scenario);
    QFETCH(QString, button);
    QFETCH(QList<double>, points);
    QFETCH(QString, mode);

    // A few live readings first: the Live page is on show with its rows.
    QString error;
    // The two live readings come first, and the 300 ms pause keeps the stored records back long
    // enough for the test to see the Live page with its two rows.
    QVERIFY2(VirtualInstrument::useScenarioText(
                 QStringLiteral("interval 20\n"
                                "live IR vset=500 vout=500 res=1.5GΩ lc=0.5nA testing=1\n"
                                "live IR vset=500 vout=500 res=1.75GΩ lc=0.5nA testing=1\n"
                                "pause 300\n")
                     + scenario,
                 &error),
             qPrintable(error));
    Window w;
    // Both spies are in place before the link starts, so a signal sent by the very first stored
    // record would be caught as well.
    QSignalSpy pageChanged(w.pages(), &QTabWidget::currentChanged);
    auto *target = w.find<QPushButton>(qPrintable(button));
    QSignalSpy clicked(target, &QPushButton::clicked);
    start(w);
    QTRY_COMPARE_WITH_TIMEOUT(w.liveRows(), 2, Patience);
    QCOMPARE(w.pages()->currentIndex(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(w.pages()->currentIndex(), 1, Patience);
    // The page turns with the first stored record and the others may still be on their way, so the
    // row count is waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(w.storedRows(), points.size(), Patience);
    QVERIFY(target->isChecked());
    QCOMPARE(pageChanged.count(), 0);
    QCOMPARE(clicked.count(), 0);
    // Only the stored values are in the chart, and the live points 1500 and 1750 are gone from it.
    // They come back with the Live page at the end of the test.
    QCOMPARE(w.values(), points);
    QCOMPARE(w.chartTitle(), mode);
    for (int row = 0; row < points.size(); ++row)
        QCOMPARE(w.storedModel()->index(row, 2).data().toString(), mode);
    // Stored records leave the panel with the last live reading.
    QCOMPARE(w.label("lcdMain"), QStringLiteral("1.75 GΩ"));
    w.pages()->setCurrentIndex(0);
    QCOMPARE(w.liveRows(), 2);
    QCOMPARE(w.values(), (QList<double>{1500, 1750}));
}

void TestWindowLive::memoryDumpFillsEveryStoredTable()
{
    QVERIFY(VirtualInstrument::useBuiltinScenario(QStringLiteral("memory-dump.scn")));
    Window w;
    // The buttons are clicked with the mouse further down, so the window has to be on show.
    w.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    start(w);
    // The dump ends with three RES records.
    QTRY_VERIFY_WITH_TIMEOUT((w.settle(), w.find<QPushButton>("btnStoredRES")->isChecked()
                                                && w.storedRows() == 3),
                             Patience);

    struct Expected { const char *button; const char *mode; int rows; };
    // RES is on show when the dump ends, so the list starts with another mode and has RES last.
    // Every click thus changes the table, and RES is reached by a click as well.
    const Expected tables[] = {
        {"btnStoredIR", "IR", 2},    {"btnStoredTime", "Time", 1}, {"btnStoredPI", "PI", 1},
        {"btnStoredDAR", "DAR", 1},  {"btnStoredCOMP", "COMP", 2}, {"btnStoredCAP", "CAP", 2},
        {"btnStoredVOLT", "VOLT", 3}, {"btnStoredRES", "RES", 3},
    };
    for (const Expected &t : tables) {
        // A real mouse click, where storedModeButtons() calls click(): the button must also be
        // visible and enabled for the operator to reach it.
        QTest::mouseClick(w.find<QPushButton>(t.button), Qt::LeftButton);
        QVERIFY2(w.storedRows() == t.rows, t.mode);
        QCOMPARE(w.points(), t.rows);
        QCOMPARE(w.chartTitle(), QString::fromLatin1(t.mode));
        for (int row = 0; row < t.rows; ++row)
            QCOMPARE(w.storedModel()->index(row, 2).data().toString(), QString::fromLatin1(t.mode));
    }
    // A dump consists of stored records alone and must leave nothing in the live table.
    QCOMPARE(w.liveRows(), 0);
}

void TestWindowLive::lostLinkKeepsData()
{
    QString error;
    QVERIFY2(VirtualInstrument::useScenarioText(QStringLiteral(
                                                    "interval 20\n"
                                                    "errors 3\n"
                                                    "live IR vset=500 vout=500 res=2.5GΩ lc=0.5nA testing=1 irTime=00:01\n"
                                                    "live IR vset=500 vout=500 res=2.75GΩ lc=0.5nA testing=1 irTime=00:02\n"
                                                    "errors 2\n"
                                                    "live IR vset=500 vout=500 res=3.5GΩ lc=0.5nA testing=1 irTime=00:03\n"
                                                    "unplug\n"),
                                                &error),
             qPrintable(error));
    Window w;
    // The stored record is there to show later that losing the link spares both tables. It turns
    // the window to the Stored page, hence the switch back to the Live page.
    w.stored(RecordFactory(QDateTime(QDate(2024, 1, 1), QTime(8, 0))).ir(800));
    w.pages()->setCurrentIndex(0);
    start(w);
    // The errors in between cost no reading: all three arrive, and the chart further down has
    // three values without a gap.
    QTRY_COMPARE_WITH_TIMEOUT(w.liveRows(), 3, Patience);
    // The scenario asks for 3 and then 2 errors, five in all. A sixth can come only after the
    // instrument has been unplugged, so this waits until the link is really dead.
    QTRY_VERIFY_WITH_TIMEOUT(VirtualInstrument::stats(0).errors >= 6, Patience);

    Operator answering;
    // Made before the command is sent, so that the timeout cannot slip past unseen.
    QSignalSpy timeout(w.dmm(), &MyDMM::communicationTimeout);
    // A command that is never answered makes the link's scheduler give up.
    w.dmm()->addCommand(QStringLiteral("PING"), false, Pump::pmOnce, 50);
    QVERIFY(timeout.wait(Patience));
    // The signal and the box need not come at the same moment, so the box is polled for. Exactly
    // one is expected, not one for each failed attempt.
    QTRY_COMPARE_WITH_TIMEOUT(answering.seen.size(), 1, Patience);
    const Seen &box = answering.seen.first();
    QCOMPARE(box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text,
             QStringLiteral("Data communication error.The equipment may have been disconnected."));

    // A lost link ends in the same state as a press on Start: the action is plain and unchecked
    // and the instrument is let go.
    QVERIFY(!w.dmm()->actived());
    QVERIFY(!w.action("actionStart")->isChecked());
    QVERIFY(!w.action("actionStart")->isCheckable());
    QVERIFY(!VirtualInstrument::stats(0).open);
    // Nothing is cleared.
    QCOMPARE(w.liveRows(), 3);
    QCOMPARE(w.values(), (QList<double>{2500, 2750, 3500}));
    QCOMPARE(w.label("lcdMain"), QStringLiteral("3.50 GΩ"));
    w.pages()->setCurrentIndex(1);
    QCOMPARE(w.storedRows(), 1);
}

// Destroyed without a close event first (a parent's teardown): the link closes while
// the form it reports to is still whole, and the instrument is let go.
void TestWindowLive::destroyedWithLinkOpen()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("live VOLT volt=230 acdc=AC")));
    Window w;
    start(w);
    // A QPointer turns null when its object is deleted. It can therefore be asked during the
    // teardown whether the action, a part of the form, still exists.
    QPointer<QAction> startAction = w.action("actionStart");
    // Starts as false and is set only when closed arrives, so a link that never reports its
    // closing fails the check as well.
    bool formWhole = false;
    int closedCount = 0;
    QObject::connect(w.dmm(), &MyDMM::closed, [&] {
        ++closedCount;
        formWhole = !startAction.isNull();
    });
    // Deletes the window directly, so no close event runs first and the closing is left to the
    // destructor.
    w.window.reset();
    QVERIFY(closedCount > 0);
    QVERIFY(formWhole);
    QVERIFY(!VirtualInstrument::stats(0).open);
}

QTEST_MAIN(TestWindowLive)
#include "tst_window_live.moc"
