// The HID transport over the virtual instrument: the real transport code, no hardware.

#include "HIDDevice.h"
#include "VirtualInstrument.h"

#include <CommandCtrl.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

// The read loop logs from its own thread; count its lines and keep them off the output
// (a pulled cable writes one every 10 ms).
std::atomic<int> doReadErrorLines{0};
std::atomic<int> doReadEndLines{0};
QtMessageHandler previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("doRead"))) {
        if (message == QLatin1String("doRead false"))
            ++doReadEndLines;
        else
            ++doReadErrorLines;
        return;
    }
    previousHandler(type, context, message);
}

// Copies every payload during the emission: the pointer is only valid until then.
class Collector : public QObject
{
    Q_OBJECT
public:
    explicit Collector(HIDDevice *device)
    {
        connect(device, &HIDDevice::readyRead, this, &Collector::take);
    }
    QList<QByteArray> payloads;

public Q_SLOTS:
    void take(unsigned char *data, uint length)
    {
        payloads.append(QByteArray(reinterpret_cast<const char *>(data), int(length)));
    }
};

QString reportLine(int lengthByte, const QByteArray &bytes)
{
    return QStringLiteral("report %1 %2\n").arg(lengthByte).arg(QString::fromLatin1(bytes.toHex()));
}

QByteArray counting(int n, int first = 1)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char(first + i));
    return bytes;
}

const QString instrument1 = VirtualInstrument::instrumentPath(0);

} // namespace

class TestHIDDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void enumerateFiltersByIds_data();
    void enumerateFiltersByIds();
    void enumerateFillsEveryField();
    void payloadsArriveCompleteAndInOrder();
    void lengthByteIsTrustedOnlyAsFarAsRead_data();
    void lengthByteIsTrustedOnlyAsFarAsRead();
    void openAndCloseSignals();
    void secondOpenIsRefused_data();
    void secondOpenIsRefused();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void closeWithoutOpen();
    void closeEndsTheReadLoop_data();
    void closeEndsTheReadLoop();
    void readErrorsKeepTheLoopAlive();
    void pulledCableStillCloses();
    void reopenAfterClose();
    void closeRightAfterOpen();
    void destructorCloses();
    void commandsAreWrittenWhileReading();
};

void TestHIDDevice::initTestCase()
{
    previousHandler = qInstallMessageHandler(countingHandler);
}

void TestHIDDevice::init()
{
    VirtualInstrument::setInstrumentCount(1);
    VirtualInstrument::resetStats();
    doReadErrorLines = 0;
    doReadEndLines = 0;
}

void TestHIDDevice::enumerateFiltersByIds_data()
{
    QTest::addColumn<int>("instruments");
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<int>("expected");
    const int vid = VirtualInstrument::instrumentVendorId, pid = VirtualInstrument::instrumentProductId;
    QTest::newRow("one instrument") << 1 << vid << pid << 1;
    QTest::newRow("two instruments") << 2 << vid << pid << 2;
    QTest::newRow("none attached") << 0 << vid << pid << 0;
    QTest::newRow("ids nobody has") << 2 << 0x1234 << 0x5678 << 0;
    QTest::newRow("every HID device") << 2 << 0 << 0 << 3;
}

void TestHIDDevice::enumerateFiltersByIds()
{
    QFETCH(int, instruments);
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(int, expected);
    VirtualInstrument::setInstrumentCount(instruments);
    const QList<HIDDevInfo> list = HIDDevice::enumerate(ushort(vendorId), ushort(productId));
    QCOMPARE(list.size(), expected);
    for (const HIDDevInfo &info : list) {
        QVERIFY(vendorId == 0 || info.vendorId == vendorId);
        QVERIFY(productId == 0 || info.productId == productId);
    }
}

void TestHIDDevice::enumerateFillsEveryField()
{
    VirtualInstrument::setInstrumentCount(2);
    const QList<HIDDevInfo> list = HIDDevice::enumerate(VirtualInstrument::instrumentVendorId,
                                                        VirtualInstrument::instrumentProductId);
    QCOMPARE(list.size(), 2);
    const HIDDevInfo &second = list.at(1);
    QCOMPARE(second.path, VirtualInstrument::instrumentPath(1));
    QCOMPARE(second.vendorId, VirtualInstrument::instrumentVendorId);
    QCOMPARE(second.productId, VirtualInstrument::instrumentProductId);
    QCOMPARE(second.serialNumber, QStringLiteral("VI-0002"));
    QCOMPARE(second.releaseNumber, ushort(0x0100));
    QCOMPARE(second.manufacturer, QStringLiteral("Orvanta"));
    QVERIFY(second.product.contains(QLatin1String("virtual")));
    QCOMPARE(second.usagePage, ushort(0xFF00));
    QCOMPARE(second.usage, ushort(0x01));
}

void TestHIDDevice::payloadsArriveCompleteAndInOrder()
{
    // Sixty reports of every length from 1 to 60, each with its own content, read at the
    // transport's full pace.
    QString text = QStringLiteral("interval 0\n");
    QList<QByteArray> expected;
    for (int i = 1; i <= 60; ++i) {
        expected << counting(i, i);
        text += reportLine(i, expected.last());
    }
    QVERIFY(VirtualInstrument::useScenarioText(text));
    HIDDevice device;
    Collector collector(&device);
    QVERIFY(device.open(instrument1));
    QTRY_COMPARE_WITH_TIMEOUT(collector.payloads.size(), expected.size(), 20000);
    device.close();
    QCOMPARE(collector.payloads, expected);
}

void TestHIDDevice::lengthByteIsTrustedOnlyAsFarAsRead_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QByteArray>("payload");
    const QByteArray full = counting(63);
    QTest::newRow("length 0 still delivers") << reportLine(0, full) << QByteArray();
    QTest::newRow("5 of 63 bytes") << reportLine(5, full) << full.left(5);
    QTest::newRow("all 63") << reportLine(63, full) << full;
    QTest::newRow("length beyond the report") << reportLine(70, full) << full;
    QTest::newRow("length beyond a short read") << reportLine(200, QByteArray("\xAB\xCD", 2))
                                                << QByteArray("\xAB\xCD", 2);
    QTest::newRow("a bare length byte") << reportLine(9, QByteArray()) << QByteArray();
    QTest::newRow("padded stream report") << QStringLiteral("raw 0A0B0C\n") << QByteArray("\x0A\x0B\x0C");
}

void TestHIDDevice::lengthByteIsTrustedOnlyAsFarAsRead()
{
    QFETCH(QString, scenario);
    QFETCH(QByteArray, payload);
    QVERIFY(VirtualInstrument::useScenarioText(scenario + QStringLiteral("raw FF\n")));
    HIDDevice device;
    Collector collector(&device);
    QVERIFY(device.open(instrument1));
    // The FF behind it shows that the report before it has been dealt with.
    QTRY_COMPARE_WITH_TIMEOUT(collector.payloads.size(), 2, 10000);
    device.close();
    QCOMPARE(collector.payloads.first(), payload);
    QCOMPARE(collector.payloads.last(), QByteArray("\xFF"));
}

void TestHIDDevice::openAndCloseSignals()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("raw 01")));
    HIDDevice device;
    QSignalSpy startRead(&device, &HIDDevice::startRead);
    QSignalSpy opened(&device, &HIDDevice::opened);
    QSignalSpy closed(&device, &HIDDevice::closed);
    QVERIFY(device.open(instrument1));
    QCOMPARE(startRead.count(), 1);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(closed.count(), 0);
    QVERIFY(VirtualInstrument::stats(0).open);
    // Let the loop run first: a close before it starts is closeRightAfterOpen's case.
    QTRY_VERIFY_WITH_TIMEOUT(VirtualInstrument::stats(0).reads > 0, 10000);
    device.close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(opened.count(), 1);
    // The read loop closed the handle before close() returned.
    QCOMPARE(VirtualInstrument::stats(0).open, false);
    QCOMPARE(VirtualInstrument::stats(0).closes, 1);
    QCOMPARE(doReadEndLines.load(), 1);
}

void TestHIDDevice::secondOpenIsRefused_data()
{
    QTest::addColumn<bool>("byPath");
    QTest::addColumn<QString>("secondPath");
    QTest::newRow("same path") << true << instrument1;
    QTest::newRow("another instrument") << true << VirtualInstrument::instrumentPath(1);
    QTest::newRow("by ids") << false << QString();
}

void TestHIDDevice::secondOpenIsRefused()
{
    QFETCH(bool, byPath);
    QFETCH(QString, secondPath);
    VirtualInstrument::setInstrumentCount(2);
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("interval 100\nrepeat forever\nraw 01\nend")));
    HIDDevice device;
    Collector collector(&device);
    QVERIFY(device.open(instrument1));
    QSignalSpy opened(&device, &HIDDevice::opened);
    QSignalSpy startRead(&device, &HIDDevice::startRead);
    const bool second = byPath ? device.open(secondPath)
                               : device.open(VirtualInstrument::instrumentVendorId,
                                             VirtualInstrument::instrumentProductId);
    QVERIFY(!second);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(startRead.count(), 0);
    QCOMPARE(VirtualInstrument::stats(1).opens, 0);
    // The open device carries on untouched.
    const int before = collector.payloads.size();
    QTRY_VERIFY_WITH_TIMEOUT(collector.payloads.size() > before + 1, 10000);
    QCOMPARE(VirtualInstrument::stats(0).opens, 1);
    device.close();
}

void TestHIDDevice::failedOpenChangesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no such device") << QStringLiteral("/dev/hidraw-nothing");
    QTest::newRow("empty path") << QString();
    QTest::newRow("instrument not attached") << VirtualInstrument::instrumentPath(5);
}

void TestHIDDevice::failedOpenChangesNothing()
{
    QFETCH(QString, path);
    HIDDevice device;
    QSignalSpy opened(&device, &HIDDevice::opened);
    QSignalSpy startRead(&device, &HIDDevice::startRead);
    QVERIFY(!device.open(path));
    QCOMPARE(opened.count(), 0);
    QCOMPARE(startRead.count(), 0);
    // Still closed: a good open works.
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("raw 01")));
    QVERIFY(device.open(instrument1));
    device.close();
}

void TestHIDDevice::closeWithoutOpen()
{
    HIDDevice device;
    QSignalSpy closed(&device, &HIDDevice::closed);
    device.close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(VirtualInstrument::stats(0).opens, 0);
}

void TestHIDDevice::closeEndsTheReadLoop_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("silent instrument") << QStringLiteral("raw 01");
    QTest::newRow("streaming every 10 ms")
        << QStringLiteral("interval 10\nrepeat forever\nlive IR res=5G\nend");
}

void TestHIDDevice::closeEndsTheReadLoop()
{
    QFETCH(QString, scenario);
    QVERIFY(VirtualInstrument::useScenarioText(scenario));
    HIDDevice device;
    Collector collector(&device);
    QVERIFY(device.open(instrument1));
    QTRY_VERIFY_WITH_TIMEOUT(!collector.payloads.isEmpty(), 10000);
    QTest::qWait(50);
    QElapsedTimer timer;
    timer.start();
    device.close();
    // How long close() blocked, for the record (a silent device costs one read time-out).
    qInfo("close took %lld ms", timer.elapsed());
    QCOMPARE(VirtualInstrument::stats(0).open, false);
    QCOMPARE(doReadEndLines.load(), 1);
    // Nothing is read after close.
    const qint64 reads = VirtualInstrument::stats(0).reads;
    QTest::qWait(50);
    QCOMPARE(VirtualInstrument::stats(0).reads, reads);
}

void TestHIDDevice::readErrorsKeepTheLoopAlive()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("errors 5\nraw 0102\n")));
    HIDDevice device;
    Collector collector(&device);
    QVERIFY(device.open(instrument1));
    QTRY_COMPARE_WITH_TIMEOUT(collector.payloads.size(), 1, 10000);
    QCOMPARE(collector.payloads.first(), QByteArray("\x01\x02"));
    QCOMPARE(doReadErrorLines.load(), 5);
    device.close();
    QCOMPARE(VirtualInstrument::stats(0).open, false);
}

void TestHIDDevice::pulledCableStillCloses()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("raw 01\nunplug\n")));
    HIDDevice device;
    Collector collector(&device);
    QSignalSpy closed(&device, &HIDDevice::closed);
    QVERIFY(device.open(instrument1));
    QTRY_VERIFY_WITH_TIMEOUT(doReadErrorLines.load() >= 5, 10000);
    QCOMPARE(collector.payloads.size(), 1);
    device.close();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(VirtualInstrument::stats(0).open, false);
    QCOMPARE(collector.payloads.size(), 1);
}

void TestHIDDevice::reopenAfterClose()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("raw 01\nraw 02\n")));
    HIDDevice device;
    Collector collector(&device);
    QSignalSpy opened(&device, &HIDDevice::opened);
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(device.open(instrument1));
        QTRY_COMPARE_WITH_TIMEOUT(collector.payloads.size(), 2 * round, 10000);
        device.close();
    }
    QCOMPARE(opened.count(), 3);
    QCOMPARE(VirtualInstrument::stats(0).opens, 3);
    QCOMPARE(VirtualInstrument::stats(0).closes, 3);
    // Each open plays the instrument from its start.
    QCOMPARE(collector.payloads.mid(4), (QList<QByteArray>{"\x01", "\x02"}));
}

void TestHIDDevice::closeRightAfterOpen()
{
    // A close that comes before the read loop has started must neither hang nor leave
    // the device open.
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("interval 10\nrepeat forever\nraw 01\nend")));
    HIDDevice device;
    for (int i = 0; i < 20; ++i) {
        QVERIFY(device.open(instrument1));
        device.close();
        QCOMPARE(VirtualInstrument::stats(0).open, false);
    }
    QCOMPARE(VirtualInstrument::stats(0).closes, 20);
    // And the transport still works after all that.
    Collector collector(&device);
    QVERIFY(device.open(instrument1));
    QTRY_VERIFY_WITH_TIMEOUT(!collector.payloads.isEmpty(), 10000);
    device.close();
}

void TestHIDDevice::destructorCloses()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("interval 10\nrepeat forever\nraw 01\nend")));
    auto device = std::make_unique<HIDDevice>();
    QSignalSpy closed(device.get(), &HIDDevice::closed);
    Collector collector(device.get());
    QVERIFY(device->open(instrument1));
    QTRY_VERIFY_WITH_TIMEOUT(!collector.payloads.isEmpty(), 10000);
    device.reset();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(VirtualInstrument::stats(0).open, false);
}

void TestHIDDevice::commandsAreWrittenWhileReading()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("interval 10\nrepeat forever\nraw 01\nend")));
    HIDDevice device;
    Collector collector(&device);
    QSignalSpy timeout(device.commandCtrl(), &CommandCtrl::communicationTimeout);
    QVERIFY(device.open(instrument1));
    QTRY_VERIFY_WITH_TIMEOUT(!collector.payloads.isEmpty(), 10000);

    const QByteArray first("\0BEGIN\n", 7), second("\0END\n", 5);
    device.commandCtrl()->add(QSharedPointer<Command>::create(first, false, 2000, QVariant()), Pump::pmOnce);
    device.commandCtrl()->add(QSharedPointer<Command>::create(second, false, 2000, QVariant()), Pump::pmOnce);
    // Written unchanged, in order, while the read loop runs; answered at once, so the
    // scheduler never gives up on them.
    QTRY_COMPARE_WITH_TIMEOUT(VirtualInstrument::stats(0).writes.size(), 2, 10000);
    QCOMPARE(VirtualInstrument::stats(0).writes, (QList<QByteArray>{first, second}));
    QTest::qWait(100);
    QCOMPARE(timeout.count(), 0);
    QCOMPARE(VirtualInstrument::stats(0).writes.size(), 2);
    device.close();

    // A command released while nothing is open is not written.
    device.commandCtrl()->add(QSharedPointer<Command>::create(first, false, 2000, QVariant()), Pump::pmOnce);
    QTest::qWait(50);
    QCOMPARE(VirtualInstrument::stats(0).writes.size(), 2);
}

QTEST_GUILESS_MAIN(TestHIDDevice)
#include "tst_hiddevice.moc"
