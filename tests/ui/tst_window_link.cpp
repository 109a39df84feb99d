// The window while the instrument is pulled and plugged back in: the status line, the
// banner over the panel, the testing lamp, the rows; the keys of the actions and the
// messages that say what to check.

#include "HIDDevice.h"
#include "StatusLine.h"
#include "VirtualInstrument.h"
#include "WindowHarness.h"

#include <QtTest>
#include <cmath>

using namespace harness;

namespace {

constexpr int Patience = 15000; // ms; generous, the link needs only a fraction of it

// Both ends are included, so irReadings(1, 10) gives ten lines. The running number goes in as vset
// while the other values stay the same, so a row can be recognised later by its set voltage alone.
QString irReadings(int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        text += QStringLiteral("live IR vset=%1 vout=500 res=2.5G testing=1\n").arg(i);
    return text;
}

} // namespace

class TestWindowLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pulledAndPluggedBack();
    void startWhileWaitingStopsWaiting();
    void recordingFields();
    void keysAndToolTips_data();
    void keysAndToolTips();
    void spacePausesFromTheTable();
    void messagesSayWhatToCheck();

private:
    // Presses Start and returns once the link is open. A failed check inside it leaves only this
    // helper, not the test that called it.
    void start(Window &w);
    static QString status(Window &w, const QString &field)
    {
        return w.window->findChild<StatusLine *>()->fieldText(field);
    }
    // Reads the live table back as a list of set voltages, so that a lost, doubled or reordered
    // row shows in one comparison. The cast is not checked at run time: call it only while the
    // live table holds IR records.
    static QList<int> setVoltages(Window &w)
    {
        QList<int> list;
        for (const QSharedPointer<DMMData> &record : w.liveModel()->getData())
            list << record.staticCast<DMMDataIR>()->vset.value;
        return list;
    }

    QTemporaryDir m_dir;
    // The directory to return to. It is set again in cleanupTestCase(), before m_dir goes out of
    // existence and removes its directory.
    QString m_oldDir;
};

void TestWindowLink::initTestCase()
{
    setUpApplication();
    QVERIFY(m_dir.isValid());
    m_oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestWindowLink::cleanupTestCase()
{
    QDir::setCurrent(m_oldDir);
}

void TestWindowLink::init()
{
    // Runs before each test function and each data row. messagesSayWhatToCheck() sets the count to
    // 0, and startWhileWaitingStopsWaiting() expects exactly one open, so both the count and the
    // statistics have to start afresh.
    VirtualInstrument::setInstrumentCount(1);
    VirtualInstrument::resetStats();
}

void TestWindowLink::start(Window &w)
{
    // The spy has to exist before the trigger, because the link may open while trigger() is still
    // running. For the same reason the count is looked at first: wait() notices only signals that
    // come after it is called.
    QSignalSpy opened(w.dmm(), &MyDMM::opened);
    w.action("actionStart")->trigger();
    QVERIFY(opened.count() > 0 || opened.wait(Patience));
    QVERIFY(w.dmm()->actived());
}

void TestWindowLink::pulledAndPluggedBack()
{
    // Ten readings, a pause, the cable out, the cable back, ten more. The 1500 ms pause leaves the
    // test time to see ten rows and the lit lamp before the instrument goes.
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("serial OR-7\ninterval 20\n") + irReadings(1, 10)
                                               + QStringLiteral("pause 1500\nunplug\nreplug 1500\n") + irReadings(11, 20)));
    Window w;
    Operator answering;
    QCOMPARE(status(w, StatusLine::Connection), QStringLiteral("Not connected"));
    start(w);
    QCOMPARE(status(w, StatusLine::Connection), QStringLiteral("Connected to OR-7"));
    QTRY_COMPARE_WITH_TIMEOUT(w.liveRows(), 10, Patience);
    QCOMPARE(w.style("lcdTesting"), QStringLiteral("background-color:#ff0000"));

    // The cable is out: told at once, by the status line and over the panel; the lamp is
    // out and the readings stay.
    QTRY_VERIFY_WITH_TIMEOUT(status(w, StatusLine::Connection).startsWith(QLatin1String("Instrument lost, waiting for it since ")),
                             Patience);
    auto *banner = w.find<QLabel>("lostBanner");
    QVERIFY(!banner->isHidden());
    QCOMPARE(banner->text(), QStringLiteral("Instrument disconnected: the readings shown are the last received"));
    QCOMPARE(w.style("lcdTesting"), QString());
    QCOMPARE(setVoltages(w), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(w.label("lcdVSet"), QStringLiteral("10 V"));
    // Start stays checked while the window waits for the instrument. That is what lets a second
    // press end the waiting, as startWhileWaitingStopsWaiting() does.
    QVERIFY(w.action("actionStart")->isChecked());
    QVERIFY(answering.seen.isEmpty());

    // Back: the same tables go on, in order, nothing twice.
    QTRY_VERIFY_WITH_TIMEOUT(status(w, StatusLine::Connection).startsWith(QLatin1String("Reconnected to OR-7 at ")),
                             Patience);
    QVERIFY(banner->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(w.liveRows(), 20, Patience);
    QList<int> all;
    for (int i = 1; i <= 20; ++i)
        all << i;
    QCOMPARE(setVoltages(w), all);
    QCOMPARE(w.style("lcdTesting"), QStringLiteral("background-color:#ff0000"));
    QVERIFY(answering.seen.isEmpty());
    // The chart's line breaks where the instrument was away, and only there.
    const QList<double> values = w.values();
    // Twenty readings and one gap make 21 points. Readings 1 to 10 take indexes 0 to 9, the gap is
    // the NaN at index 10, and readings 11 to 20 follow at 11 to 20.
    QCOMPARE(values.size(), 21);
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(std::isnan(values.at(i)) == (i == 10), qPrintable(QString::number(i)));

    w.action("actionStart")->trigger();
    QCOMPARE(status(w, StatusLine::Connection), QStringLiteral("Not connected"));
}

void TestWindowLink::startWhileWaitingStopsWaiting()
{
    QVERIFY(VirtualInstrument::useScenarioText(irReadings(1, 3) + QStringLiteral("unplug\nreplug 500\n") + irReadings(4, 6)));
    Window w;
    Operator answering;
    start(w);
    // The banner is the sign that the loss has been noticed. Pressing Start before that would be
    // an ordinary stop and would not test the waiting.
    QTRY_VERIFY_WITH_TIMEOUT(!w.find<QLabel>("lostBanner")->isHidden(), Patience);
    w.action("actionStart")->trigger();
    QVERIFY(!w.dmm()->actived());
    QVERIFY(!w.action("actionStart")->isChecked());
    QCOMPARE(status(w, StatusLine::Connection), QStringLiteral("Not connected"));
    QVERIFY(w.find<QLabel>("lostBanner")->isHidden());
    // Plugged back in later, it is not taken: nobody waits any more.
    QTest::qWait(2000);
    // The scenario brings the instrument back 500 ms after the unplugging, so 2000 ms is ample for
    // a window that still waited to open it again. The single open counted is the one made by
    // start(), and the row count stays at the three readings sent before the loss.
    QCOMPARE(VirtualInstrument::stats(0).opens, 1);
    QCOMPARE(w.liveRows(), 3);
    QVERIFY(answering.seen.isEmpty());
}

void TestWindowLink::recordingFields()
{
    Window::Settings settings;
    // A limit of three lets the test stop one short of it, with two readings, and then go one past
    // it, with four. No link is opened here; the readings are handed straight to the window.
    settings.samplePoints = 3;
    Window w(settings);
    RecordFactory records;
    QCOMPARE(status(w, StatusLine::Paused), QString());
    w.action("actionPause")->trigger();
    QCOMPARE(status(w, StatusLine::Paused), QStringLiteral("Paused"));
    w.action("actionPause")->trigger();
    QCOMPARE(status(w, StatusLine::Paused), QString());

    for (int i = 0; i < 2; ++i)
        w.live(records.ir(100 + i));
    QTRY_COMPARE_WITH_TIMEOUT(status(w, StatusLine::Rows), QStringLiteral("Rows recorded: 2"), Patience);
    QCOMPARE(status(w, StatusLine::SampleLimit), QString());
    w.live(records.ir(103));
    w.live(records.ir(104)); // not recorded: the limit
    QTRY_COMPARE_WITH_TIMEOUT(status(w, StatusLine::SampleLimit),
                              QStringLiteral("Sample limit reached: readings are not recorded"), Patience);
    // Four readings were handed in and the last found the table full, so three rows remain.
    QCOMPARE(w.liveRows(), 3);

    QCOMPARE(status(w, StatusLine::Dropped), QString());
    // The test sends the link's signal itself, so the number in the text is known without having
    // to overload a real link.
    emit w.dmm()->reportsDropped(17);
    QVERIFY(status(w, StatusLine::Dropped).startsWith(QLatin1String("17 reports dropped")));
}

void TestWindowLink::keysAndToolTips_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("pause") << "actionPause" << QKeySequence(Qt::Key_Space);
    QTest::newRow("export") << "actionExport" << QKeySequence(Qt::CTRL | Qt::Key_E);
    QTest::newRow("chart image") << "actionSaveImage" << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("help") << "actionHelp" << QKeySequence(Qt::Key_F1);
    QTest::newRow("close") << "actionClose" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    // An empty key sequence marks an action that must have no shortcut. For this row
    // keysAndToolTips() checks the tooltip but skips the key's text and the window's action list.
    QTest::newRow("start has no key") << "actionStart" << QKeySequence();
}

void TestWindowLink::keysAndToolTips()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    Window w;
    QAction *a = w.action(qPrintable(action));
    QCOMPARE(a->shortcut(), key);
    QVERIFY(!a->toolTip().isEmpty());
    // Qt makes a tooltip out of the action's text when none has been set, so a tooltip that is
    // merely present proves nothing. It has to differ from the text.
    QVERIFY(a->toolTip() != a->text());
    if (!key.isEmpty()) {
        QVERIFY2(a->toolTip().contains(key.toString(QKeySequence::NativeText)), qPrintable(a->toolTip()));
        // Reachable from anywhere in the window, with or without a toolbar showing it.
        QVERIFY(w.window->actions().contains(a));
    }
}

void TestWindowLink::spacePausesFromTheTable()
{
    Window w;
    w.window->show();
    // Shortcuts work only in the active window, so the test waits for activation before it sends a
    // key.
    QApplication::setActiveWindow(w.window.get());
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    auto *table = w.find<QTableView>("tv1");
    // A table view has its own use for Space, which is selecting a cell. With the focus in the
    // table, the test shows that the key still reaches the Pause action.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(w.action("actionPause")->isChecked());
    QCOMPARE(status(w, StatusLine::Paused), QStringLiteral("Paused"));
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(!w.action("actionPause")->isChecked());
}

void TestWindowLink::messagesSayWhatToCheck()
{
    {
        // The two cases stand in blocks of their own, so that the first window and its operator
        // are gone before the second pair is made and each list of seen boxes starts empty.
        VirtualInstrument::setInstrumentCount(0);
        Window w;
        Operator answering;
        w.action("actionStart")->trigger();
        // The box is opened and answered inside trigger(), so it can be counted at once, without
        // polling.
        QCOMPARE(answering.seen.size(), 1);
        QCOMPARE(answering.seen.first().text, QStringLiteral("No valid device found."));
        QVERIFY(answering.seen.first().detail.contains(QLatin1String("udev rule")));
        QVERIFY(answering.seen.first().detail.contains(QLatin1String("seat")));
    }
    {
        VirtualInstrument::setInstrumentCount(1);
        QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("live VOLT volt=230 acdc=AC")));
        HIDDevice holder; // another program has the instrument
        QVERIFY(holder.open(VirtualInstrument::instrumentPath(0)));
        Window w;
        Operator answering;
        w.action("actionStart")->trigger();
        QCOMPARE(answering.seen.size(), 1);
        QCOMPARE(answering.seen.first().text, QStringLiteral("Failed to open device."));
        QVERIFY2(answering.seen.first().detail.contains(QLatin1String("is busy")),
                 qPrintable(answering.seen.first().detail));
        holder.close();
    }
}

QTEST_MAIN(TestWindowLink)
#include "tst_window_link.moc"
