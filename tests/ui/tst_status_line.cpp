// The status line's fields, and the link state it shows, followed through a real link
// over the virtual instrument: connected, lost, reconnected, not connected.

#include "HIDDevice.h"
#include "LinkStatus.h"
#include "MyDMM.h"
#include "StatusLine.h"
#include "TestProgress.h"
#include "DMMData.h"
#include "VirtualInstrument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QtTest>

// The field tests use a bare StatusLine, the link tests a MyDMM with a LinkStatus watching it, and
// the progress tests a single record without any link. The instrument count and scenario are set
// through static calls, so a link test sets its own before opening.
class TestStatusLine : public QObject
{
    Q_OBJECT
private slots:
    void fieldsAppearInOrderAndHideWhenCleared();
    void linkStatusFollowsTheLink();
    void lossWhileClosingIsNotShown();
    void timedTestProgress_data();
    void timedTestProgress();
};

void TestStatusLine::fieldsAppearInOrderAndHideWhenCleared()
{
    StatusLine line;
    line.setField(StatusLine::Connection, QStringLiteral("Not connected"));
    line.setField(StatusLine::Rows, QStringLiteral("Rows: 3"));
    // A field is known by its key, and any string will do: "store" gives a label with the object
    // name status_store, which is how the checks below find it.
    line.setField(QStringLiteral("store"), QStringLiteral("Store failed"), StatusLine::Tone::Alarm);
    // Created left to right in first-use order; a later update keeps the place.
    line.setField(StatusLine::Connection, QStringLiteral("Connected"), StatusLine::Tone::Good);
    QStringList order;
    auto *layout = qobject_cast<QHBoxLayout *>(line.layout());
    // Walks the layout because its order is what the user sees. Items that are not labels are
    // passed over by the cast.
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(layout->itemAt(i)->widget()))
            order << label->text();
    }
    QCOMPARE(order, (QStringList{"Connected", "Rows: 3", "Store failed"}));
    QCOMPARE(line.fieldTone(QStringLiteral("store")), StatusLine::Tone::Alarm);
    QVERIFY(!line.findChild<QLabel *>(QStringLiteral("status_store"))->styleSheet().isEmpty());

    line.clearField(StatusLine::Rows);
    QVERIFY(!line.hasField(StatusLine::Rows));
    // Clearing hides the label but does not delete it, so findChild() still returns it here.
    QVERIFY(line.findChild<QLabel *>(QStringLiteral("status_rows"))->isHidden());
    line.setField(StatusLine::Rows, QString()); // an empty text clears too
    QVERIFY(!line.hasField(StatusLine::Rows));
    // Clearing a key that was never used must do no harm, and reading it gives an empty text.
    line.clearField(QStringLiteral("never set"));
    QCOMPARE(line.fieldText(QStringLiteral("never set")), QString());

    // %v and %m are the placeholders of QProgressBar for value and maximum. fieldText() returns
    // the text with them filled in: 30 and 600 give "PI 30 of 600 s".
    line.setProgress(QStringLiteral("test"), 30, 600, QStringLiteral("PI %v of %m s"));
    QCOMPARE(line.fieldText(QStringLiteral("test")), QStringLiteral("PI 30 of 600 s"));
    // One clearField() serves labels and bars alike; a bar is found under the prefix statusBar_
    // instead of status_.
    line.clearField(QStringLiteral("test"));
    QVERIFY(line.findChild<QProgressBar *>(QStringLiteral("statusBar_test"))->isHidden());
}

void TestStatusLine::linkStatusFollowsTheLink()
{
    VirtualInstrument::setInstrumentCount(1);
    // The script plays the whole story: one reading, the plug pulled, the instrument back under
    // another path, one more reading. It must be loaded before the link opens.
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral(
        "serial OR-0042\ninterval 20\nlive VOLT volt=1\nunplug\nreplug 300 /dev/hidraw9\nlive VOLT volt=2\n")));
    MyDMM link;
    LinkStatus status(&link);
    // The status and the spy are both attached before open(), so that the very first change is
    // seen and counted.
    QSignalSpy changed(&status, &LinkStatus::changed);
    QCOMPARE(status.connectionText(), QStringLiteral("Not connected"));

    QVERIFY(link.open(VirtualInstrument::instrumentPath(0)));
    QCOMPARE(status.state(), LinkStatus::State::Connected);
    QCOMPARE(status.connectionText(), QStringLiteral("Connected to OR-0042"));
    QCOMPARE(status.connectionToolTip(), QStringLiteral("Device: virtual-instrument-1"));
    QCOMPARE(changed.count(), 1); // opened() comes twice, the state changes once

    // The waiting macros run the event loop, which lets the scenario go on while the state is
    // polled, and they end as soon as the condition holds.
    QTRY_VERIFY_WITH_TIMEOUT(status.isLost(), 10000);
    // The time of the loss differs with each run, so only its shape is matched.
    QVERIFY(QRegularExpression(QStringLiteral("^Instrument lost, waiting for it since \\d\\d:\\d\\d:\\d\\d$"))
                .match(status.connectionText()).hasMatch());
    QCOMPARE(status.lostSince().isValid(), true);

    QTRY_COMPARE_WITH_TIMEOUT(status.state(), LinkStatus::State::Reconnected, 10000);
    QVERIFY(status.connectionText().startsWith(QLatin1String("Reconnected to OR-0042 at ")));
    // The path is the one the instrument came back on, not the one given to open().
    QCOMPARE(status.devicePath(), QStringLiteral("/dev/hidraw9"));

    link.close();
    QCOMPARE(status.state(), LinkStatus::State::NotConnected);
    QCOMPARE(status.droppedText(), QString());
}

void TestStatusLine::lossWhileClosingIsNotShown()
{
    // Closed while lost: what the transport said before the close must not come back.
    VirtualInstrument::setInstrumentCount(1);
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("live VOLT volt=1\nunplug\nreplug 200\nlive VOLT volt=2\n")));
    MyDMM link;
    LinkStatus status(&link);
    QVERIFY(link.open(VirtualInstrument::instrumentPath(0)));
    QTRY_VERIFY_WITH_TIMEOUT(status.isLost(), 10000);
    link.close();
    // Gives late signals and the scripted replug time to arrive. If the status still listened to
    // them, it would leave NotConnected during this wait.
    QTest::qWait(1500);
    QCOMPARE(status.state(), LinkStatus::State::NotConnected);
}

namespace {

// Builds a time as the records hold it, minutes in the high byte and seconds in the low one: 1:05
// is 1 * 256 + 5 = 261, not 65. Seconds must stay below 256 or they spill into the minutes.
quint16 packed(int minutes, int seconds)
{
    return quint16((minutes << 8) | seconds);
}

} // namespace

void TestStatusLine::timedTestProgress_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("testing");
    QTest::addColumn<int>("elapsed");   // packed minutes:seconds
    QTest::addColumn<int>("set");       // Time: its set time; PI/DAR: the second set time
    QTest::addColumn<QString>("shown"); // empty: no bar

    QTest::newRow("Time running") << int(DMMData::dmTime) << true << int(packed(1, 5)) << int(packed(10, 0))
                                  << "01:05 / 10:00";
    QTest::newRow("Time not testing") << int(DMMData::dmTime) << false << int(packed(1, 5))
                                      << int(packed(10, 0)) << QString();
    QTest::newRow("Time without set time") << int(DMMData::dmTime) << true << int(packed(0, 30)) << 0
                                           << QString();
    // 2:01 is 121 s against a set time of 120 s; the text stops at 02:00 and does not run past the
    // end of the bar.
    QTest::newRow("past the set time stops at it") << int(DMMData::dmTime) << true << int(packed(2, 1))
                                                   << int(packed(2, 0)) << "02:00 / 02:00";
    QTest::newRow("PI counts to its second set time") << int(DMMData::dmPI) << true << int(packed(3, 0))
                                                      << int(packed(10, 0)) << "03:00 / 10:00";
    QTest::newRow("DAR") << int(DMMData::dmDAR) << true << int(packed(0, 45)) << int(packed(1, 0))
                         << "00:45 / 01:00";
    QTest::newRow("IR has no set time") << int(DMMData::dmIR) << true << int(packed(5, 0)) << 0 << QString();
}

void TestStatusLine::timedTestProgress()
{
    QFETCH(int, mode);
    QFETCH(bool, testing);
    QFETCH(int, elapsed);
    QFETCH(int, set);
    QFETCH(QString, shown);

    // Elapsed and set times sit in different fields for each kind of record, so the concrete type
    // is chosen by mode and then held through the base pointer.
    QSharedPointer<DMMData> record;
    if (mode == DMMData::dmTime) {
        auto time = QSharedPointer<DMMDataTime>::create();
        time->testTime = quint16(elapsed);
        time->timeSet = quint16(set);
        record = time;
    } else if (mode == DMMData::dmPI || mode == DMMData::dmDAR) {
        QSharedPointer<DMMDataPIDAR> ratio;
        if (mode == DMMData::dmPI)
            ratio = QSharedPointer<DMMDataPI>::create();
        else
            ratio = QSharedPointer<DMMDataDAR>::create();
        ratio->testTime = quint16(elapsed);
        // The first set time is fixed at 1:00. In the PI row the second is 10:00, so a bar that
        // used the first one would show 01:00 as its end and fail.
        ratio->timeSet = packed(1, 0);
        ratio->timeSet2 = quint16(set);
        record = ratio;
    } else {
        auto ir = QSharedPointer<DMMDataIR>::create();
        ir->irTime = quint16(elapsed);
        record = ir;
    }
    record->mode = DMMData::DataMode(mode);
    record->testing = testing;

    TestProgress progress;
    // The return value says whether there is a bar to show, which an empty expected text stands
    // for. The progress is read only when it is true.
    QCOMPARE(TestProgress::of(*record, &progress), !shown.isEmpty());
    if (!shown.isEmpty()) {
        QCOMPARE(progress.text(), shown);
        QVERIFY(progress.elapsedS <= progress.setS);
    }
}

QTEST_MAIN(TestStatusLine)
#include "tst_status_line.moc"
