// A pulled instrument, end to end: the link over the real transport, fed by the virtual
// instrument, loses it once and carries on when it is plugged back in.

#include "MyDMM.h"
#include "VirtualInstrument.h"

#include <HIDDevice.h>

#include <QtTest>

namespace {

// The read loop's lines; one per loss is the promise, not one per failed read.
std::atomic<int> readLines{0};
QtMessageHandler previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("doRead"))) {
        ++readLines;
        return;
    }
    previousHandler(type, context, message);
}

// VOLT readings carry their number as the voltage, so order and repeats show.
QString readings(int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        text += QStringLiteral("live VOLT volt=%1 acdc=DC\n").arg(i);
    return text;
}

class Recorder : public QObject
{
    Q_OBJECT
public:
    explicit Recorder(MyDMM *dmm)
    {
        connect(dmm, &MyDMM::updateLiveData, this, [this](QSharedPointer<DMMData> d) {
            numbers << int(static_cast<DMMDataVOLT *>(d.data())->volt.value);
        });
        connect(dmm, &MyDMM::opened, this, [this] { events << QStringLiteral("opened"); });
        connect(dmm, &MyDMM::closed, this, [this] { events << QStringLiteral("closed"); });
        connect(dmm, &MyDMM::instrumentLost, this, [this] { events << QStringLiteral("lost"); });
        connect(dmm, &MyDMM::instrumentReturned, this, [this] { events << QStringLiteral("returned"); });
    }
    QList<int> numbers;
    QStringList events;
};

QList<int> range(int from, int to)
{
    QList<int> list;
    for (int i = from; i <= to; ++i)
        list << i;
    return list;
}

} // namespace

class TestLinkReconnect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(countingHandler); }
    void init();
    void recordsCarryOnAfterReplug();
    void closeWhileWaitingStopsWaiting();
    void twoLinksOnlyThePulledOneWaits();
};

void TestLinkReconnect::init()
{
    VirtualInstrument::setInstrumentCount(1);
    VirtualInstrument::resetStats();
    readLines = 0;
}

void TestLinkReconnect::recordsCarryOnAfterReplug()
{
    // A flaky spell that is no loss, then the cable is pulled in the middle of a frame;
    // it comes back under a new path and the stream goes on.
    QVERIFY(VirtualInstrument::useScenarioText(
        QStringLiteral("interval 10\n") + readings(1, 20) + QStringLiteral("errors 30\n") + readings(21, 40)
        + QStringLiteral("raw AB CD 00 12 02 06\nunplug\nreplug 700 /dev/hidraw-new\n") + readings(41, 80)));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(VirtualInstrument::instrumentPath(0)));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events.count(QStringLiteral("lost")), 1, 10000);
    QVERIFY(dmm.actived());
    QVERIFY(dmm.device()->isLost());
    QCOMPARE(recorder.numbers, range(1, 40));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.numbers.size(), 80, 20000);
    QCOMPARE(recorder.numbers, range(1, 80));
    QCOMPARE(dmm.device()->deviceInfo().path, QStringLiteral("/dev/hidraw-new"));
    // The link never closed: to the window it is one connection.
    QCOMPARE(recorder.events, (QStringList{"opened", "opened", "lost", "returned"}));
    // A line for the flaky spell, one for the loss, one for the return; never one per read.
    QVERIFY2(readLines.load() <= 3, qPrintable(QString::number(readLines.load())));
    dmm.close();
    QVERIFY(!VirtualInstrument::stats(0).open);
}

void TestLinkReconnect::closeWhileWaitingStopsWaiting()
{
    QVERIFY(VirtualInstrument::useScenarioText(readings(1, 3) + QStringLiteral("unplug\nreplug 300\n")
                                               + readings(4, 6)));
    MyDMM dmm;
    Recorder recorder(&dmm);
    QVERIFY(dmm.open(VirtualInstrument::instrumentPath(0)));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events.count(QStringLiteral("lost")), 1, 10000);
    dmm.close();
    QVERIFY(!dmm.actived());
    QTest::qWait(1500);
    QCOMPARE(recorder.events.count(QStringLiteral("returned")), 0);
    QCOMPARE(recorder.numbers, range(1, 3));
    QCOMPARE(VirtualInstrument::stats(0).opens, 1);
    // Opened again by hand, it carries on where it was pulled.
    QVERIFY(dmm.open(VirtualInstrument::instrumentPath(0)));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.numbers, range(1, 6), 10000);
    dmm.close();
}

void TestLinkReconnect::twoLinksOnlyThePulledOneWaits()
{
    VirtualInstrument::setInstrumentCount(2);
    QVERIFY(VirtualInstrument::setInstrumentScenarioText(
        0, QStringLiteral("interval 20\n") + readings(1, 100)));
    QVERIFY(VirtualInstrument::setInstrumentScenarioText(
        1, QStringLiteral("interval 20\n") + readings(1, 5) + QStringLiteral("unplug\nreplug 1200\n")
               + readings(6, 10)));
    MyDMM kept, pulled;
    Recorder keptRecords(&kept), pulledRecords(&pulled);
    QVERIFY(kept.open(VirtualInstrument::instrumentPath(0)));
    QVERIFY(pulled.open(VirtualInstrument::instrumentPath(1)));
    QTRY_COMPARE_WITH_TIMEOUT(pulledRecords.events.count(QStringLiteral("lost")), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(pulledRecords.numbers, range(1, 10), 20000);
    QCOMPARE(pulledRecords.events.count(QStringLiteral("returned")), 1);
    QCOMPARE(pulled.device()->deviceInfo().serialNumber, QStringLiteral("VI-0002"));
    QTRY_COMPARE_WITH_TIMEOUT(keptRecords.numbers, range(1, 100), 20000);
    QCOMPARE(keptRecords.events, (QStringList{"opened", "opened"}));
    kept.close();
    pulled.close();
}

QTEST_GUILESS_MAIN(TestLinkReconnect)
#include "tst_link_reconnect.moc"
