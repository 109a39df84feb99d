// The instrument link end to end: MyDMM over the real HID transport, fed by the virtual
// instrument.

#include "FrameBuilder.h"
#include "MyDMM.h"
#include "VirtualInstrument.h"

#include <Command.h>
#include <CommandCtrl.h>
#include <HIDDevice.h>

#include <QElapsedTimer>
#include <QtTest>
#include <memory>

namespace {

// Set during static initialisation, before init() has chosen an instrument count, so the path of
// instrument 0 must not depend on that count.
const QString instrument1 = VirtualInstrument::instrumentPath(0);
// One reading every 10 ms without end, for tests that need the line still busy when they close,
// reopen or send commands.
const QString streaming = QStringLiteral("interval 10\nrepeat forever\nlive IR res=5G\nend\n");

// Records and link events in the order they arrive.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // Each connection has the recorder as its context, so it ends with the recorder. Tests declare
    // the recorder after the MyDMM it watches; being destroyed first, it does not see signals sent
    // from the destructor of MyDMM.
    explicit Recorder(MyDMM *dmm)
    {
        connect(dmm, &MyDMM::updateLiveData, this, [this](QSharedPointer<DMMData> d) {
            // Record first, event second, so a test that finds "live" in events also finds the
            // record in the list. Tests may clear events on the way; live and stored keep growing
            // over several connections.
            live.append(d);
            events << QStringLiteral("live");
        });
        connect(dmm, &MyDMM::updateStoreData, this, [this](QSharedPointer<DMMData> d) {
            stored.append(d);
            events << QStringLiteral("stored");
        });
        connect(dmm, &MyDMM::communicationTimeout, this, [this] { events << QStringLiteral("timeout"); });
        connect(dmm, &MyDMM::opened, this, [this] { events << QStringLiteral("opened"); });
        connect(dmm, &MyDMM::closed, this, [this] { events << QStringLiteral("closed"); });
    }
    int count(const QString &event) const { return events.count(event); }

    QList<QSharedPointer<DMMData>> live;
    QList<QSharedPointer<DMMData>> stored;
    QStringList events;
};

// Commands as the link's scheduler releases them.
QList<QSharedPointer<Command>> *watchCommands(MyDMM *dmm, QObject *context)
{
    // The list belongs to context: it is deleted when context is destroyed, so callers must
    // neither delete it nor use it after that. The context must therefore outlive the last look at
    // the returned pointer.
    auto *released = new QList<QSharedPointer<Command>>;
    // Relies on the scheduler being a QObject child of MyDMM from construction on. Tests call this
    // before open(), so that the first command released is already seen.
    CommandCtrl *ctrl = dmm->findChild<CommandCtrl *>();
    QObject::connect(ctrl, &CommandCtrl::nextCommand, context,
                     [released](QSharedPointer<Command> c) { released->append(c); });
    QObject::connect(context, &QObject::destroyed, [released] { delete released; });
    return released;
}

// A scenario step that sends these bytes exactly, in one report.
QString rawStep(const QByteArray &bytes)
{
    // The bytes AB CD 00 30 become "raw ab cd 00 30" and a line feed. The line feed ends the step,
    // so steps can be joined with a plain +.
    return QStringLiteral("raw ") + QString::fromLatin1(bytes.toHex(' ')) + QLatin1Char('\n');
}

QByteArray liveRes(float reading)
{
    // An 18-byte frame with the reading as a float at offset 6. Tests that split it count on this
    // layout: the first 7 bytes end inside the float, the first 10 just behind it.
    return FrameBuilder(FrameBuilder::Live, DMMData::dmRES, 18).f32(6, reading).bytes();
}

// The cast to DMMDataRES is unchecked, so pass only records made from resistance frames. The
// results are compared with exact doubles, which works because the tests send small whole numbers
// that a float holds exactly.
QList<double> readings(const QList<QSharedPointer<DMMData>> &records)
{
    QList<double> out;
    for (const auto &r : records)
        out << r.staticCast<DMMDataRES>()->res.value;
    return out;
}

// Frame traces only: the scheduler and the transport log their own lines.
QStringList debugLines;
// A message handler is a plain function pointer and cannot carry captures, hence the list at
// namespace scope. While it is installed, messages that fail the test below are dropped, not
// passed on to the handler before it.
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtDebugMsg && msg.contains(QLatin1String("Data")))
        debugLines << msg;
}

} // namespace

// Each test builds its own MyDMM, but the virtual instrument is shared static state: a scenario
// has to be in place before open(), and init() puts back the count and the statistics. Records and
// signals reach the test through the event loop, so tests wait with QTRY macros or qWait() rather
// than look straight after open(). A slot ending in _data supplies the rows for the slot of the
// same name.
class TestInstrumentLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void recordsArriveInOrderAndComplete();
    void twoInstrumentsListedAndOpenedByPath();
    void signalsTwicePerTransition();
    void secondOpenIsRefused();
    void failedOpenChangesNothing();
    void closeEndsTheReadLoop_data();
    void closeEndsTheReadLoop();
    void readErrorsKeepTheLinkAlive();
    void reopenAfterClose();
    void unansweredCommandEndsTheLink();
    void answeredCommandsKeepTheLink();
    void commandText_data();
    void commandText();
    void removeLineN_data();
    void removeLineN();
    void getBoolResult_data();
    void getBoolResult();
    void destructorClosesAnActiveLink();
    void formattingHelpers();
    void framesThroughTheLink();
    void damagedLengthHoldsNothingBack_data();
    void damagedLengthHoldsNothingBack();
    void partialFrameTimedOnTheLine_data();
    void partialFrameTimedOnTheLine();
    void failedSchedulerStartClosesTheDevice();
    void nothingArrivesAfterClosed();
    void partialFrameIsNotCarriedOver();
};

// QtTest runs this before each test function and again before each data row. The tests compare
// opens and writes with absolute numbers, which holds only if the statistics start afresh; a test
// that needs two instruments raises the count itself.
void TestInstrumentLink::init()
{
    VirtualInstrument::setInstrumentCount(1);
    VirtualInstrument::resetStats();
}

void TestInstrumentLink::recordsArriveInOrderAndComplete()
{
    // Forty live readings, split and disturbed on the way, then a memory transfer.
    QString text = QStringLiteral("interval 0\n");
    // The disturbances fall on different readings: a cut before 7, 14, 21, 28 and 35, stray bytes
    // and a read error before 11, 22 and 33. The first number to get both would be 77.
    for (int i = 1; i <= 40; ++i) {
        if (i % 7 == 0)
            text += QStringLiteral("cut 1 20\n");
        if (i % 11 == 0)
            text += QStringLiteral("raw 00 11 22\nerrors 1\n");
        // The values carry the position: reading 7 is sent with vout=467, res=7.0GΩ and
        // irTime=00:07. A lost, repeated or swapped reading therefore shows up in the checks
        // below, not only in the count.
        text += QStringLiteral("live IR vset=500 vout=%1 res=%2.0GΩ lc=0.5nA testing=1 irTime=00:%3\n")
                    .arg(460 + i)
                    .arg(i)
                    .arg(i, 2, 10, QLatin1Char('0'));
    }
    text += QStringLiteral("stored VOLT volt=-12\nstored CAP vset=500 cap=0.25\nstored RES res=0.52 testing=1\n");
    QVERIFY(VirtualInstrument::useScenarioText(text));

    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(instrument1));
    // The stored records are sent last, so once the third is in, the live ones should be too and
    // need no wait of their own.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.stored.size(), 3, 20000);
    dmm.close();

    QCOMPARE(recorder.live.size(), 40);
    for (int i = 1; i <= 40; ++i) {
        const QSharedPointer<DMMData> &d = recorder.live.at(i - 1);
        // A failed QCOMPARE returns from the test, so the static_cast below is reached only with a
        // record of the right kind.
        QCOMPARE(d->mode, DMMData::dmIR);
        const auto *ir = static_cast<const DMMDataIR *>(d.data());
        // The time comes back as a plain number: 00:07 is 7. This works as i ends at 40, below the
        // 60 where the text would have to carry over.
        QCOMPARE(ir->irTime, quint16(i));
        QCOMPARE(ir->res.value, double(i));
        QCOMPARE(ir->res.unit, QString::fromUtf8("GΩ"));
        QCOMPARE(ir->vout.value, 460 + i);
        QCOMPARE(ir->vset.text, QStringLiteral("500"));
        // Sent as 0.5 and shown as 0.50: text is the decoder's formatting, not an echo of what was
        // sent.
        QCOMPARE(ir->lc.text, QStringLiteral("0.50"));
        QCOMPARE(ir->testing, true);
    }
    // Every live record came before the stored ones, as sent.
    QCOMPARE(recorder.events.lastIndexOf(QStringLiteral("live")),
             recorder.events.indexOf(QStringLiteral("stored")) - 1);
    QCOMPARE(recorder.stored.at(0)->mode, DMMData::dmVOLT);
    QCOMPARE(static_cast<const DMMDataVOLT *>(recorder.stored.at(0).data())->volt.text, QStringLiteral("-12"));
    QCOMPARE(recorder.stored.at(1)->mode, DMMData::dmCAP);
    QCOMPARE(static_cast<const DMMDataCAP *>(recorder.stored.at(1).data())->vset.value, 500);
    QCOMPARE(recorder.stored.at(2)->mode, DMMData::dmRES);
    QCOMPARE(recorder.stored.at(2)->testing, true);
}

// The instruments play different modes, so the mode of the first record tells which one was really
// opened.
void TestInstrumentLink::twoInstrumentsListedAndOpenedByPath()
{
    VirtualInstrument::setInstrumentCount(2);
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("live VOLT volt=230 acdc=AC")));
    QVERIFY(VirtualInstrument::setInstrumentScenarioText(1, QStringLiteral("live RES res=0.52 testing=1")));
    // Both are found under the same vendor and product id, so the path is what tells them apart.
    const QList<HIDDevInfo> list = HIDDevice::enumerate(VirtualInstrument::instrumentVendorId,
                                                        VirtualInstrument::instrumentProductId);
    QCOMPARE(list.size(), 2);

    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(list.at(1).path));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.live.size(), 1, 10000);
    QCOMPARE(recorder.live.first()->mode, DMMData::dmRES);
    dmm.close();
    // Neither listing the devices nor opening the second may count as an open of the first.
    QCOMPARE(VirtualInstrument::stats(0).opens, 0);
    QCOMPARE(VirtualInstrument::stats(1).opens, 1);
}

// One signal of each pair is the device's own; failedSchedulerStartClosesTheDevice() sees it
// alone. Code connected to opened or closed must cope with being called twice per transition.
void TestInstrumentLink::signalsTwicePerTransition()
{
    QVERIFY(VirtualInstrument::useScenarioText(streaming));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(!dmm.actived());
    dmm.close(); // inactive: nothing
    QVERIFY(recorder.events.isEmpty());

    QVERIFY(dmm.open(instrument1));
    QVERIFY(dmm.actived());
    // Comparing the whole list also shows that no reading is delivered before open() returns.
    QCOMPARE(recorder.events, (QStringList{"opened", "opened"}));
    recorder.events.clear();
    dmm.close();
    QVERIFY(!dmm.actived());
    // Counted rather than compared as a whole list, because readings may still come in ahead of
    // closed while the link shuts down.
    QCOMPARE(recorder.events.count(QStringLiteral("closed")), 2);
    QCOMPARE(recorder.count(QStringLiteral("opened")), 0);
}

void TestInstrumentLink::secondOpenIsRefused()
{
    VirtualInstrument::setInstrumentCount(2);
    QVERIFY(VirtualInstrument::useScenarioText(streaming));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(instrument1));
    // Drops the two opened events of the first open, so that whatever is counted below comes from
    // the refused ones.
    recorder.events.clear();
    QVERIFY(!dmm.open(instrument1));
    QVERIFY(!dmm.open(VirtualInstrument::instrumentPath(1)));
    QVERIFY(recorder.count(QStringLiteral("opened")) == 0);
    QVERIFY(dmm.actived());
    // The refusal comes before the second device is touched, not after opening and closing it.
    QCOMPARE(VirtualInstrument::stats(1).opens, 0);
    // Readings still flow from the first instrument.
    const int before = recorder.live.size();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.live.size() > before + 2, 10000);
    dmm.close();
}

// A device that cannot be opened gives no signal at all, unlike a scheduler that fails to start,
// where the device has already reported opened and must report closed.
void TestInstrumentLink::failedOpenChangesNothing()
{
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(!dmm.open(QStringLiteral("/dev/hidraw-missing")));
    QVERIFY(!dmm.actived());
    QVERIFY(recorder.events.isEmpty());
}

// The two states a read loop can be in when it is told to stop: waiting on a quiet line, or busy
// with reports.
void TestInstrumentLink::closeEndsTheReadLoop_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("silent after one reading") << QStringLiteral("live IR res=5G");
    QTest::newRow("streaming every 10 ms") << streaming;
}

void TestInstrumentLink::closeEndsTheReadLoop()
{
    QFETCH(QString, scenario);
    QVERIFY(VirtualInstrument::useScenarioText(scenario));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(instrument1));
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.live.isEmpty(), 10000);
    // Gives the quiet row time to settle into waiting for data that does not come, and lets the
    // streaming row take in a few more readings.
    QTest::qWait(50);
    QElapsedTimer timer;
    timer.start();
    dmm.close();
    // For information only; no limit is set on the time, so a slow machine does not fail the test.
    qInfo("MyDMM::close took %lld ms", timer.elapsed());
    // The read loop has closed the device and no longer reads.
    QCOMPARE(VirtualInstrument::stats(0).open, false);
    // A loop still running would raise this count during the wait below, even on a quiet line if
    // it polls.
    const qint64 reads = VirtualInstrument::stats(0).reads;
    QTest::qWait(50);
    QCOMPARE(VirtualInstrument::stats(0).reads, reads);
}

void TestInstrumentLink::readErrorsKeepTheLinkAlive()
{
    QVERIFY(VirtualInstrument::useScenarioText(
        QStringLiteral("errors 4\nlive VOLT volt=12\nerrors 2\nlive VOLT volt=13\nunplug\n")));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(instrument1));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.live.size(), 2, 10000);
    // The cable is out now; the link stays up, waiting for it, and close still works.
    QSignalSpy lost(&dmm, &MyDMM::instrumentLost);
    QVERIFY(lost.count() == 1 || lost.wait(10000));
    QVERIFY(dmm.actived());
    dmm.close();
    QCOMPARE(VirtualInstrument::stats(0).open, false);
    // Neither the failed reads nor the pulled cable may produce a record: two readings sent, two
    // received.
    QCOMPARE(recorder.live.size(), 2);
}

void TestInstrumentLink::reopenAfterClose()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("live CAP cap=1\nlive CAP cap=2\n")));
    MyDMM dmm;
    Recorder recorder(&dmm);
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(dmm.open(instrument1));
        // The scenario is set once and plays from its start at each open, while the recorder keeps
        // adding up: 2, 4 and 6 readings after the three rounds.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.live.size(), 2 * round, 10000);
        dmm.close();
    }
    // Three rounds with two signals for each transition make six.
    QCOMPARE(recorder.count(QStringLiteral("opened")), 6);
    QCOMPARE(recorder.count(QStringLiteral("closed")), 6);
}

void TestInstrumentLink::unansweredCommandEndsTheLink()
{
    QVERIFY(VirtualInstrument::useScenarioText(streaming));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(instrument1));
    // Clears the opened pair, so that the comparison below holds only what the time-out causes.
    recorder.events.clear();
    // Needs no response, so nobody acknowledges it: three attempts, then the time-out.
    dmm.addCommand(QStringLiteral("PING"), false, Pump::pmOnce, 50);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains(QStringLiteral("timeout")), 10000);
    QVERIFY(!dmm.actived());
    QCOMPARE(VirtualInstrument::stats(0).open, false);
    // The link is closed before the window hears of the time-out.
    QStringList linkEvents = recorder.events;
    // How many readings arrive before the time-out depends on timing, so they are taken out before
    // the order is compared.
    linkEvents.removeAll(QStringLiteral("live"));
    QCOMPARE(linkEvents, (QStringList{"closed", "closed", "timeout"}));

    // And it can be opened again.
    QVERIFY(dmm.open(instrument1));
    QVERIFY(dmm.actived());
    dmm.close();
    // Even the attempts at PING put no bytes on the device.
    QVERIFY(VirtualInstrument::stats(0).writes.isEmpty());
}

void TestInstrumentLink::answeredCommandsKeepTheLink()
{
    QVERIFY(VirtualInstrument::useScenarioText(streaming));
    MyDMM dmm;
    Recorder recorder(&dmm);
    // Connected before open(), so that index 0 in the checks below is really the first command
    // released.
    auto *released = watchCommands(&dmm, &recorder);
    QVERIFY(dmm.open(instrument1));
    dmm.initCommand();
    // The loop pool releases BEGIN and END in turn, each acknowledged at once.
    QTRY_VERIFY_WITH_TIMEOUT(released->size() >= 6, 10000);
    // Six releases are three full rounds: even indexes are BEGIN, odd ones END. A command left
    // without acknowledgement would end the link, as PING does in the test before.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(released->at(i)->content(), i % 2 ? QByteArray("END\n") : QByteArray("BEGIN\n"));
        QVERIFY(released->at(i)->needResponse());
        QCOMPARE(released->at(i)->timeout(), 2000);
    }
    QVERIFY(dmm.actived());
    QVERIFY(!recorder.events.contains(QStringLiteral("timeout")));
    dmm.close();
    // The link writes nothing to the instrument.
    QVERIFY(VirtualInstrument::stats(0).writes.isEmpty());
}

// An invalid templateValue sends the row's text through addCommand(); a valid one goes through
// cmdTemplate() and leaves the text unused. Either way a line feed is added only if the content
// does not already end in a line feed or carriage return.
void TestInstrumentLink::commandText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("templateValue");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("line feed added") << "END" << QVariant() << QByteArray("END\n");
    QTest::newRow("line feed kept") << "END\n" << QVariant() << QByteArray("END\n");
    QTest::newRow("carriage return is an ending") << "END\r" << QVariant() << QByteArray("END\r");
    QTest::newRow("empty text") << "" << QVariant() << QByteArray("\n");
    // One byte per character: é goes out as E9, where UTF-8 would give C3 A9. In the expected
    // literal the \xE9 escape stops at S, which is no hex digit; a letter from A to F there would
    // be read as part of the escape.
    QTest::newRow("Latin-1 bytes") << QString::fromUtf8("R\u00E9SET") << QVariant()
                                   << QByteArray("R\xE9SET\n");
    QTest::newRow("template of a number") << QString() << QVariant(42) << QByteArray("42\n");
    QTest::newRow("template of a text") << QString() << QVariant(QStringLiteral("VOLT?"))
                                        << QByteArray("VOLT?\n");
}

void TestInstrumentLink::commandText()
{
    QFETCH(QString, text);
    QFETCH(QVariant, templateValue);
    QFETCH(QByteArray, content);
    QVERIFY(VirtualInstrument::useScenarioText(streaming));
    MyDMM dmm;
    // Owns the list of released commands, so the list is still valid for the checks after close().
    QObject context;
    auto *released = watchCommands(&dmm, &context);
    QVERIFY(dmm.open(instrument1));
    if (templateValue.isValid())
        dmm.cmdTemplate(templateValue);
    else
        dmm.addCommand(text, true, Pump::pmOnce, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!released->isEmpty(), 10000);
    dmm.close();
    QCOMPARE(released->first()->content(), content);
    // addCommand() is called here with a response required; a template is released without that
    // requirement.
    QCOMPARE(released->first()->needResponse(), !templateValue.isValid());
    QCOMPARE(released->first()->remark(), QVariant());
}

// Line feeds and carriage returns are stripped from the end only, in whatever order and number
// they come. "A\nB\n" loses its last break and keeps the inner one.
void TestInstrumentLink::removeLineN_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "OK" << "OK";
    QTest::newRow("crlf") << "OK\r\n" << "OK";
    QTest::newRow("mixed run") << "OK\n\r\n\r" << "OK";
    QTest::newRow("inner breaks stay") << "A\nB\n" << "A\nB";
    QTest::newRow("only breaks") << "\r\n" << "";
    QTest::newRow("empty") << "" << "";
}

void TestInstrumentLink::removeLineN()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    MyDMM dmm;
    QCOMPARE(dmm.removeLineN(text), expected);
}

// Only the whole text counts: "1" is true, "2" is false although not zero, and "1\n" is false too.
// An answer that still has its line ending must go through removeLineN() first.
void TestInstrumentLink::getBoolResult_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("on") << "on" << true;
    QTest::newRow("True") << "True" << true;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("off") << "OFF" << false;
    QTest::newRow("with line feed") << "1\n" << false;
}

void TestInstrumentLink::getBoolResult()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(MyDMM::getBoolResult(text), expected);
}

void TestInstrumentLink::destructorClosesAnActiveLink()
{
    QVERIFY(VirtualInstrument::useScenarioText(streaming));
    auto dmm = std::make_unique<MyDMM>();
    // The spy outlives the link here, since reset() destroys the link first. That way the two
    // closed signals sent during destruction are counted.
    QSignalSpy closed(dmm.get(), &MyDMM::closed);
    QVERIFY(dmm->open(instrument1));
    dmm.reset();
    QCOMPARE(closed.count(), 2);
    QCOMPARE(VirtualInstrument::stats(0).open, false);
}

// The link's own helpers are the decoder's formatting under their old names.
void TestInstrumentLink::formattingHelpers()
{
    QCOMPARE(MyDMM::getCurrUnit(1), QStringLiteral("uA"));
    QCOMPARE(MyDMM::getResUnit(2), QString::fromUtf8("TΩ"));
    // An index past the last unit gives an empty text.
    QCOMPARE(MyDMM::getResUnit(3), QString());
    QCOMPARE(MyDMM::getPrecision(45.67), 1);
    QCOMPARE(MyDMM::getfieldWidth(0), 3);
    // Digits are cut off, not rounded: 99.99 to one place stays 99.9, where rounding would give
    // 100.0.
    QCOMPARE(MyDMM::getCutValue(99.99, 1), 99.9);
}

// Every checked frame is offered as received, then decoded into the record announced
// for its type; stored frames leave a trace in the protocol's debug log (off by default);
// records carry the reception time.
void TestInstrumentLink::framesThroughTheLink()
{
    const QByteArray live = liveRes(1.0f);
    // Gives abcd 0009 03 06 1abc 00000000 df, 13 bytes: the length field counts what follows the
    // first four bytes, 13 - 4 = 9, and the last byte is the sum 03 + 06 + 1a + bc = df.
    const QByteArray stored = FrameBuilder(FrameBuilder::Stored, 6, 13).i16(6, 0x1ABC).bytes();
    const QByteArray unknownMode = FrameBuilder(FrameBuilder::Stored, 9, 7).bytes();
    // Two ways of being unknown with different outcomes: a frame of unknown type is not offered at
    // all, while a stored frame of unknown mode is offered and traced but yields no record.
    const QByteArray unknownType = FrameBuilder(4, DMMData::dmRES, 18).bytes();
    // Several frames share one report, three in the first and two in the second, so the link has
    // to find the frame boundaries itself.
    QVERIFY(VirtualInstrument::useScenarioText(rawStep(live + live + unknownType) +
                                               rawStep(stored + unknownMode)));

    MyDMM dmm;
    Recorder recorder(&dmm);
    QList<QByteArray> frames;
    QList<qint64> times;
    // Writes into the recorder's own event list, which puts frames and records in one order of
    // arrival.
    connect(&dmm, &MyDMM::frameAccepted, &recorder, [&](QByteArray frame, qint64 receivedMs) {
        frames << frame;
        times << receivedMs;
        recorder.events << QStringLiteral("frame");
    });
    debugLines.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.protocol.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureDebug);
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(dmm.open(instrument1));
    // The fourth accepted frame yields no record and comes last, so by then the three records from
    // the frames before it have arrived.
    QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 4, 10000);
    const QDateTime after = QDateTime::currentDateTime();
    dmm.close();
    // Put back before the checks, so that later messages go to QtTest's handler again.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(frames, (QList<QByteArray>{live, live, stored, unknownMode}));
    QStringList arrivals = recorder.events;
    arrivals.removeAll(QStringLiteral("opened"));
    arrivals.removeAll(QStringLiteral("closed"));
    // Each frame event comes just before its record. The last one stands alone: it is the frame of
    // unknown mode.
    QCOMPARE(arrivals, (QStringList{"frame", "live", "frame", "live", "frame", "stored", "frame"}));

    const QString rule(32, QLatin1Char('-'));
    QCOMPARE(debugLines, (QStringList{"Stored Data:  abcd000903061abc00000000df " + rule,
                                      "Stored Data:  " + unknownMode.toHex() + ' ' + rule}));

    const QList<QSharedPointer<DMMData>> records{recorder.live.at(0), recorder.live.at(1),
                                                 recorder.stored.at(0)};
    QVERIFY(records.at(0) != records.at(1)); // identical frames, distinct records
    for (int i = 0; i < records.size(); ++i) {
        const QDateTime stamp = records.at(i)->dateTime;
        QCOMPARE(stamp.timeSpec(), Qt::LocalTime);
        // The stamp is the very time given with frameAccepted. The same index fits both lists
        // because the first three accepted frames are the ones that became records.
        QCOMPARE(stamp.toMSecsSinceEpoch(), times.at(i));
        QVERIFY(stamp >= before && stamp <= after);
        if (i > 0)
            QVERIFY(records.at(i - 1)->dateTime <= stamp);
    }
}

void TestInstrumentLink::damagedLengthHoldsNothingBack_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QList<double>>("expected");

    // Only the first four bytes of a frame. The length counts what follows them: 0x03F0 is 1,008,
    // plus 4 makes 1,012, and 0x0030 is 48, plus 4 makes 52.
    const QString longClaim = rawStep(QByteArray::fromHex("ABCD03F0")); // 1,012 bytes
    const QString shortClaim = rawStep(QByteArray::fromHex("ABCD0030")); // 52 bytes
    // The four good frames add up to 72 bytes, far short of the 1,012 claimed. A link that waited
    // for the full claim would show none of them.
    QString four = QStringLiteral("interval 20\n") + longClaim;
    for (int i = 1; i <= 4; ++i)
        four += rawStep(liveRes(float(i)));
    QTest::newRow("1,012 bytes claimed before four good frames")
        << four << QList<double>{1, 2, 3, 4};

    const QString start = QStringLiteral("interval 20\n") + rawStep(liveRes(1)) + rawStep(liveRes(2));
    QTest::newRow("1,012 bytes claimed before the last frame")
        << start + longClaim + rawStep(liveRes(3)) << QList<double>{1, 2, 3};
    // Within the longest frame: only the quiet that follows gives it away.
    QTest::newRow("52 bytes claimed before the last frame")
        << start + shortClaim + rawStep(liveRes(3)) << QList<double>{1, 2, 3};
}

// Readings behind a damaged length field come through, and the last reading of a test is
// shown although the instrument goes quiet after it.
void TestInstrumentLink::damagedLengthHoldsNothingBack()
{
    QFETCH(QString, scenario);
    QFETCH(QList<double>, expected);
    QVERIFY(VirtualInstrument::useScenarioText(scenario));

    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(instrument1));
    QTRY_COMPARE_WITH_TIMEOUT(readings(recorder.live), expected, 10000);
    // Nothing after it: no reading repeated or made up from the damaged bytes.
    QTest::qWait(2 * MyDMM::PartialFrameTimeoutMs);
    // The wait above is twice the partial frame time-out, so leftover bytes have had time to
    // expire and any false reading from them would be in the list by now.
    QCOMPARE(readings(recorder.live), expected);
    QCOMPARE(dmm.pendingByteCount(), 0);
    dmm.close();
}

void TestInstrumentLink::partialFrameTimedOnTheLine_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<QList<double>>("expected");
    // A read thread held up longer than the time-out, the rest of the frame waiting on
    // the line: nothing is lost (a heavily loaded machine once lost a reading this way).
    QTest::newRow("read thread held up 600 ms") << QStringLiteral("stall 600\n") << QList<double>{1, 2, 3};
    // The line itself quiet as long: the frame is given up, the readings after it come.
    QTest::newRow("line quiet 600 ms") << QStringLiteral("pause 600\n") << QList<double>{1, 3};
}

void TestInstrumentLink::partialFrameTimedOnTheLine()
{
    QFETCH(QString, between);
    QFETCH(QList<double>, expected);
    // Cut after 7 of 18 bytes, inside the float at offset 6. In the pause row the other 11 bytes
    // arrive after the start was given up, and must be skipped without harming reading 3.
    const QByteArray split = liveRes(2);
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("interval 10\n") + rawStep(liveRes(1)) +
                                               rawStep(split.left(7)) + between +
                                               rawStep(split.mid(7)) + rawStep(liveRes(3))));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(instrument1));
    // value(0) gives 0.0 while the list is still empty, so the retries can ask before the first
    // reading is in.
    QTRY_COMPARE_WITH_TIMEOUT(readings(recorder.live).value(0), 1.0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(readings(recorder.live).size(), expected.size(), 10000);
    QTest::qWait(2 * MyDMM::PartialFrameTimeoutMs);
    QCOMPARE(readings(recorder.live), expected);
    QCOMPARE(dmm.pendingByteCount(), 0);
    dmm.close();
}

void TestInstrumentLink::failedSchedulerStartClosesTheDevice()
{
    QVERIFY(VirtualInstrument::useScenarioText(streaming));
    MyDMM dmm;
    Recorder recorder(&dmm);
    // The scheduler still running is the one way its start fails.
    CommandCtrl *ctrl = dmm.findChild<CommandCtrl *>();
    // Starts the scheduler behind the link's back, so that the start inside open() finds it
    // running.
    QVERIFY(ctrl->start());

    QVERIFY(!dmm.open(instrument1));
    QVERIFY(!dmm.actived());
    QCOMPARE(VirtualInstrument::stats(0).open, false);
    // The device opens before the scheduler starts, so the failure has to close it again. The
    // link's own second pair is missing because the link was never up.
    QCOMPARE(recorder.events, (QStringList{"opened", "closed"})); // the device's own pair

    // Removes the cause of the failure; the same MyDMM must then open normally.
    ctrl->stop();
    QVERIFY(dmm.open(instrument1));
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.live.isEmpty(), 10000);
    dmm.close();
    QCOMPARE(VirtualInstrument::stats(0).open, false);
}

void TestInstrumentLink::nothingArrivesAfterClosed()
{
    QVERIFY(VirtualInstrument::useScenarioText(
        QStringLiteral("interval 1\nrepeat forever\nlive RES res=1\nend\n")));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(instrument1));
    // At one reading per millisecond, waiting for more than 50 makes it likely that reports are
    // still queued when close() is called.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.live.size() > 50, 10000);
    dmm.close();
    // Reports the read thread queued while the link was closing must not surface now.
    QTest::qWait(100);
    const int closedAt = recorder.events.indexOf(QStringLiteral("closed"));
    QVERIFY(closedAt > 0);
    // The last reading sits directly before the first closed, so none came between the two closed
    // signals or in the wait after them.
    QCOMPARE(recorder.events.lastIndexOf(QStringLiteral("live")), closedAt - 1);
}

void TestInstrumentLink::partialFrameIsNotCarriedOver()
{
    // The first connection ends in the middle of a frame; the next one starts with what
    // would complete it.
    const QByteArray split = liveRes(7);
    // Stops after 10 of 18 bytes with the float already complete, so only the last 8 bytes are
    // needed for a valid reading of 7.
    QVERIFY(VirtualInstrument::useScenarioText(rawStep(liveRes(1)) + rawStep(split.left(10))));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(instrument1));
    // This has to be seen before the partial frame time-out drops the bytes, so nothing slow may
    // go between open() and this wait.
    QTRY_COMPARE_WITH_TIMEOUT(dmm.pendingByteCount(), 10, 10000);
    dmm.close();
    QCOMPARE(dmm.pendingByteCount(), 0);

    // Begins with the missing 8 bytes. Had the first 10 been kept over close(), the readings would
    // come out as 1, 7, 2.
    QVERIFY(VirtualInstrument::useScenarioText(rawStep(split.mid(10)) + rawStep(liveRes(2))));
    QVERIFY(dmm.open(instrument1));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.live.size(), 2, 10000);
    // Leaves time for a reading too many to appear before the lists are compared.
    QTest::qWait(100);
    dmm.close();
    QCOMPARE(readings(recorder.live), (QList<double>{1, 2}));
}

// Runs the tests under a QCoreApplication: queued signals and timers get their event loop, and no
// display is needed. The .moc include below has to stay, because the Q_OBJECT classes are declared
// in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestInstrumentLink)
#include "tst_instrumentlink.moc"
