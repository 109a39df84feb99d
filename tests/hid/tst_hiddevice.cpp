// The HID transport over the virtual instrument: the real transport code, no hardware.

#include "HIDDevice.h"
#include "VirtualInstrument.h"

#include <CommandCtrl.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <memory>

namespace {

// The read loop logs from its own thread; count its lines and keep them off the output.
std::atomic<int> doReadErrorLines{0};
// Counts the line a read loop logs when it ends. All four counters are atomic because the handler
// runs on whichever thread logs, while the tests read them from the main thread.
std::atomic<int> doReadEndLines{0};
std::atomic<int> doReadLostLines{0};
std::atomic<int> doReadBackLines{0};
// The handler that was installed before ours. Messages that are not about reading are passed on to
// it, so test output and qInfo lines still appear.
QtMessageHandler previousHandler = nullptr;

// Sorts the read loop's lines by their text. The end line is matched whole and the lost and back
// lines by prefix; whatever else begins with doRead counts as an error line, so a new or reworded
// message shows up in doReadErrorLines instead of vanishing. A change to the transport's log texts
// must be made here too.
void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("doRead"))) {
        if (message == QLatin1String("doRead false"))
            ++doReadEndLines;
        else if (message.startsWith(QLatin1String("doRead instrument lost")))
            ++doReadLostLines;
        else if (message.startsWith(QLatin1String("doRead instrument back")))
            ++doReadBackLines;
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
    // Connected for the collector's whole life, so a test that wants only later payloads has to
    // create its collector later, as closeRightAfterOpen does.
    explicit Collector(HIDDevice *device)
    {
        connect(device, &HIDDevice::readyRead, this, &Collector::take);
    }
    QList<QByteArray> payloads;

public Q_SLOTS:
    void take(unsigned char *data, uint length)
    {
        // This constructor makes a deep copy. A length of 0 gives an empty array, which compares
        // equal to a default QByteArray, so an empty report still counts as one entry in the list.
        payloads.append(QByteArray(reinterpret_cast<const char *>(data), int(length)));
    }
};

// Builds one scenario line from a length byte and the bytes behind it. The two are independent, so
// a test can make the length lie: reportLine(200, AB CD) gives "report 200 abcd", a claim of 200
// bytes with two present.
QString reportLine(int lengthByte, const QByteArray &bytes)
{
    return QStringLiteral("report %1 %2\n").arg(lengthByte).arg(QString::fromLatin1(bytes.toHex()));
}

// Gives n bytes that rise by one from first, so a shifted, cut or swapped payload compares
// unequal: counting(3, 5) is 05 06 07.
QByteArray counting(int n, int first = 1)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char(first + i));
    return bytes;
}

// The path of the instrument at index 0, taken once before main runs. A test that renames that
// instrument has to open it by the new name instead, as pathsAreUtf8BothWays does.
const QString instrument1 = VirtualInstrument::instrumentPath(0);

} // namespace

// Drives HIDDevice against scripted instruments: a test loads a scenario text, opens the device,
// waits for payloads or signals with the event loop running, then checks the transport's effects
// in VirtualInstrument::stats. The instruments and the log counters are shared by the whole
// process, and init() puts them back before every test function and every data row, so the tests
// can compare absolute counts such as one open and one close. Slots ending in _data supply the
// rows for the slot of the same name.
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
    void failedReadsWithTheDevicePresentAreNoLoss_data();
    void failedReadsWithTheDevicePresentAreNoLoss();
    void pulledCableIsLostOnce();
    void returnedInstrumentCarriesOn_data();
    void returnedInstrumentCarriesOn();
    void onlyThePulledInstrumentIsWaitedFor();
    void closeEndsTheWait();
    void pathsAreUtf8BothWays();
    void backlogIsBoundedAndDropsAreCounted();
    void openErrorsTellTheReason_data();
    void openErrorsTellTheReason();
    void reopenAfterClose();
    void closeRightAfterOpen();
    void destructorCloses();
    void commandsAreWrittenWhileReading();
};

void TestHIDDevice::initTestCase()
{
    // The end of each read loop is a debug line, off by default.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanta.hid.debug=true"));
    // Installed once for the whole run; init() only zeroes the counters.
    previousHandler = qInstallMessageHandler(countingHandler);
}

// Qt Test calls this before each data row too, not just before each function. A new counter has to
// be zeroed here, or the exact counts checked below would include earlier rows.
void TestHIDDevice::init()
{
    VirtualInstrument::setInstrumentCount(1);
    VirtualInstrument::resetStats();
    doReadErrorLines = 0;
    doReadEndLines = 0;
    doReadLostLines = 0;
    doReadBackLines = 0;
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
    // Two instruments are attached, so an empty list can only come from the id filter.
    QTest::newRow("ids nobody has") << 2 << 0x1234 << 0x5678 << 0;
    // An id of 0 matches any device. Three are expected with two instruments attached, because the
    // virtual bus also lists one device with other ids.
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
        // A filter of 0 asks for nothing in particular, so the id is compared only when one was
        // given; in the row with both at 0 the extra device would fail otherwise.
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
    // The second entry is checked rather than the first, so a path or serial number taken from the
    // wrong instrument would be noticed.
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
        // Report i has i bytes starting at value i: the first is 01 alone, the last runs from 60
        // to 119. No two reports are equal, so a lost, doubled or swapped one breaks the
        // comparison at the end.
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
    // With the length byte in front, 63 bytes of data make a report of 64 bytes. The rows below
    // vary the claimed length and the bytes really present.
    const QByteArray full = counting(63);
    // An empty report must still raise readyRead, with length 0; the test waits for two payloads
    // and would time out if it were swallowed.
    QTest::newRow("length 0 still delivers") << reportLine(0, full) << QByteArray();
    QTest::newRow("5 of 63 bytes") << reportLine(5, full) << full.left(5);
    QTest::newRow("all 63") << reportLine(63, full) << full;
    // The length is cut to what was read: 70 claimed with 63 present gives 63, and in the next row
    // 200 claimed with two present gives two.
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
    // Each scenario ends in a newline, so the marker report starts a line of its own.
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
    // The spies are connected before open(), and their counts are read straight after it with no
    // event loop in between: startRead and opened must be emitted before open() returns.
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
    // One end line means the loop left by its normal exit, once.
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
    // A second instrument is attached so that the row naming it asks for a device that exists; the
    // refusal must come from this object being open already.
    VirtualInstrument::setInstrumentCount(2);
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("interval 100\nrepeat forever\nraw 01\nend")));
    HIDDevice device;
    Collector collector(&device);
    QVERIFY(device.open(instrument1));
    // Created after the first open, so these spies see only the second attempt and must stay at
    // zero.
    QSignalSpy opened(&device, &HIDDevice::opened);
    QSignalSpy startRead(&device, &HIDDevice::startRead);
    const bool second = byPath ? device.open(secondPath)
                               : device.open(VirtualInstrument::instrumentVendorId,
                                             VirtualInstrument::instrumentProductId);
    QVERIFY(!second);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(startRead.count(), 0);
    // The refusal has to come before the other instrument is touched, not after opening and
    // closing it again.
    QCOMPARE(VirtualInstrument::stats(1).opens, 0);
    // The open device carries on untouched.
    const int before = collector.payloads.size();
    // Asks for at least two more reports, since a single one could have been read before the
    // refused call and merely been waiting for delivery.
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

// A failed open must emit nothing and must leave the object able to open another device, which the
// second half tries on the same object.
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
    // close() emits closed even when nothing was open, so an owner cannot take the signal as proof
    // that a device had been open.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(VirtualInstrument::stats(0).opens, 0);
}

void TestHIDDevice::closeEndsTheReadLoop_data()
{
    QTest::addColumn<QString>("scenario");
    // After its single report nothing more arrives, so close() finds the loop waiting for data.
    // The streaming row covers a close in the middle of a flow of reports.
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
    // Gives the loop time to go back to reading after the first payload.
    QTest::qWait(50);
    QElapsedTimer timer;
    timer.start();
    device.close();
    // How long close() blocked, for the record (bench_link_close measures it).
    qInfo("close took %lld ms", timer.elapsed());
    QCOMPARE(VirtualInstrument::stats(0).open, false);
    QCOMPARE(doReadEndLines.load(), 1);
    // Nothing is read after close.
    const qint64 reads = VirtualInstrument::stats(0).reads;
    QTest::qWait(50);
    QCOMPARE(VirtualInstrument::stats(0).reads, reads);
}

void TestHIDDevice::failedReadsWithTheDevicePresentAreNoLoss_data()
{
    QTest::addColumn<int>("errors");
    QTest::newRow("a few") << 5;
    // Long enough for several presence checks.
    QTest::newRow("over a second of them") << 120;
}

void TestHIDDevice::failedReadsWithTheDevicePresentAreNoLoss()
{
    QFETCH(int, errors);
    // Two runs of failed reads sit between three good reports. All three must arrive, which shows
    // that reading resumes by itself after each run.
    QVERIFY(VirtualInstrument::useScenarioText(
        QStringLiteral("raw 01\nerrors %1\nraw 0102\nerrors 3\nraw 03\n").arg(errors)));
    HIDDevice device;
    Collector collector(&device);
    QSignalSpy lost(&device, &HIDDevice::lost);
    QVERIFY(device.open(instrument1));
    QTRY_COMPARE_WITH_TIMEOUT(collector.payloads.size(), 3, 20000);
    QCOMPARE(collector.payloads, (QList<QByteArray>{"\x01", QByteArray("\x01\x02"), "\x03"}));
    QCOMPARE(lost.count(), 0);
    QVERIFY(!device.isLost());
    // At most one line per run of failures (the second run may fall between two presence
    // checks), never one per read.
    QVERIFY(doReadErrorLines.load() >= 1 && doReadErrorLines.load() <= 2);
    QCOMPARE(doReadLostLines.load(), 0);
    // A single open means the loop recovered on the same handle and did not reopen the device.
    QCOMPARE(VirtualInstrument::stats(0).opens, 1);
    device.close();
    QCOMPARE(VirtualInstrument::stats(0).open, false);
}

// The scenario has no replug, so the device stays lost until close(). Loss is a state within being
// open: isLost() and isOpen() are both true until the owner closes.
void TestHIDDevice::pulledCableIsLostOnce()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("raw 01\nunplug\n")));
    HIDDevice device;
    Collector collector(&device);
    QSignalSpy lost(&device, &HIDDevice::lost);
    QSignalSpy closed(&device, &HIDDevice::closed);
    QVERIFY(device.open(instrument1));
    QVERIFY(lost.wait(10000));
    QVERIFY(device.isLost());
    QVERIFY(device.isOpen());
    // Reading has stopped and the handle is closed: no more failed reads, no more lines.
    const qint64 errors = VirtualInstrument::stats(0).errors;
    QCOMPARE(VirtualInstrument::stats(0).closes, 1);
    QTest::qWait(300);
    QCOMPARE(VirtualInstrument::stats(0).errors, errors);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(doReadLostLines.load(), 1);
    // The reads that fail because of the unplugging are reported by the one lost line and must not
    // also be logged as ordinary read errors.
    QCOMPARE(doReadErrorLines.load(), 0);
    QCOMPARE(collector.payloads, QList<QByteArray>{"\x01"});
    device.close();
    // One closed signal for the whole sequence: losing the cable closes the handle, but the owner
    // is told closed only once.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!device.isLost());
    QCOMPARE(VirtualInstrument::stats(0).opens, 1);
}

void TestHIDDevice::returnedInstrumentCarriesOn_data()
{
    // How a returning instrument is recognised: a matching serial number is enough even under a
    // new path; without one, the old path or being the only newly attached device has to do. An
    // empty comesBackAs brings it back under its old path.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("comesBackAs");
    QTest::addColumn<QString>("expectedPath");
    QTest::newRow("same serial, new path") << "serial OR-7" << "virtual-moved" << "virtual-moved";
    QTest::newRow("same serial, same path") << "serial OR-7" << "" << instrument1;
    QTest::newRow("no serial, same path") << "serial none" << "" << instrument1;
    QTest::newRow("no serial, the only new device") << "serial none" << "virtual-moved" << "virtual-moved";
}

void TestHIDDevice::returnedInstrumentCarriesOn()
{
    QFETCH(QString, serial);
    QFETCH(QString, comesBackAs);
    QFETCH(QString, expectedPath);
    // For the first row this plays serial OR-7, reports 01 and 02, the unplugging, a return as
    // virtual-moved, then 03 and 04. The reports after the return prove that reading goes on from
    // the new handle.
    QVERIFY(VirtualInstrument::useScenarioText(
        serial + QStringLiteral("\ninterval 5\nraw 01\nraw 02\nunplug\nreplug 300 ") + comesBackAs
        + QStringLiteral("\nraw 03\nraw 04\n")));
    HIDDevice device;
    Collector collector(&device);
    QSignalSpy lost(&device, &HIDDevice::lost);
    QSignalSpy returned(&device, &HIDDevice::returned);
    QSignalSpy opened(&device, &HIDDevice::opened);
    QVERIFY(device.open(instrument1));
    QVERIFY(lost.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(returned.count(), 1, 10000);
    QVERIFY(!device.isLost());
    QCOMPARE(device.deviceInfo().path, expectedPath);
    // Everything before and after, once and in order; to the owner the device never closed.
    QTRY_COMPARE_WITH_TIMEOUT(collector.payloads.size(), 4, 10000);
    QCOMPARE(collector.payloads, (QList<QByteArray>{"\x01", "\x02", "\x03", "\x04"}));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(doReadLostLines.load(), 1);
    QCOMPARE(doReadBackLines.load(), 1);
    // The handle was opened twice, at first and after the return, while the opened signal came
    // once. Code that counts signals and code that counts handles see different numbers.
    QCOMPARE(VirtualInstrument::stats(0).opens, 2);
    device.close();
    QCOMPARE(VirtualInstrument::stats(0).open, false);
}

void TestHIDDevice::onlyThePulledInstrumentIsWaitedFor()
{
    // Neither has a serial number and the pulled one comes back under a new path: the
    // other instrument, attached all along, must not be taken for it.
    VirtualInstrument::setInstrumentCount(2);
    QVERIFY(VirtualInstrument::setInstrumentScenarioText(
        0, QStringLiteral("serial none\ninterval 20\nrepeat forever\nraw 0A\nend")));
    QVERIFY(VirtualInstrument::setInstrumentScenarioText(
        1, QStringLiteral("serial none\nraw 0B\nunplug\nreplug 1500 virtual-moved\nraw 0C")));
    HIDDevice first, second;
    Collector firstData(&first), secondData(&second);
    QSignalSpy firstLost(&first, &HIDDevice::lost);
    QSignalSpy secondLost(&second, &HIDDevice::lost);
    QSignalSpy secondReturned(&second, &HIDDevice::returned);
    // The instrument that gets unplugged is opened first, while the other is attached but not
    // open. That leaves a free device with matching ids as a tempting wrong choice during the
    // search.
    QVERIFY(second.open(VirtualInstrument::instrumentPath(1)));
    QVERIFY(secondLost.wait(10000));
    // While the pulled one is away, the other one is free to open: nobody takes it.
    QVERIFY(first.open(instrument1));
    QTRY_COMPARE_WITH_TIMEOUT(secondReturned.count(), 1, 10000);
    QCOMPARE(second.deviceInfo().path, QStringLiteral("virtual-moved"));
    QTRY_COMPARE_WITH_TIMEOUT(secondData.payloads, (QList<QByteArray>{"\x0B", "\x0C"}), 10000);
    QCOMPARE(firstLost.count(), 0);
    // At one report every 20 ms, more than ten must have come in while the other instrument was
    // away, so one device's wait does not hold up another's reading.
    QVERIFY(firstData.payloads.size() > 10);
    // Exactly one open of instrument 0, the one made by first. A second open would mean the search
    // had tried it.
    QCOMPARE(VirtualInstrument::stats(0).opens, 1);
    first.close();
    second.close();
}

void TestHIDDevice::closeEndsTheWait()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("raw 01\nunplug\nreplug 400\nraw 02")));
    HIDDevice device;
    Collector collector(&device);
    QSignalSpy lost(&device, &HIDDevice::lost);
    QSignalSpy returned(&device, &HIDDevice::returned);
    QSignalSpy closed(&device, &HIDDevice::closed);
    QVERIFY(device.open(instrument1));
    QVERIFY(lost.wait(10000));
    device.close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!device.isOpen());
    // The instrument is back later, but nobody is waiting for it any more.
    QTest::qWait(1600);
    QCOMPARE(returned.count(), 0);
    QCOMPARE(VirtualInstrument::stats(0).opens, 1);
    QCOMPARE(collector.payloads, QList<QByteArray>{"\x01"});
}

void TestHIDDevice::pathsAreUtf8BothWays()
{
    // Enumeration decodes the platform's path bytes as UTF-8; opening must encode them the
    // same way, or a path outside Latin-1 names no device.
    const QString path = QStringLiteral("/dev/virtual/仪器-Ω-1");
    // Renames instrument 0. The path holds characters that Latin-1 cannot represent, so a
    // conversion through Latin-1 on either side would lose them and the open would fail.
    VirtualInstrument::setInstrumentPath(0, path);
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("raw 01")));
    const QList<HIDDevInfo> list = HIDDevice::enumerate(VirtualInstrument::instrumentVendorId,
                                                        VirtualInstrument::instrumentProductId);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().path, path);
    HIDDevice device;
    Collector collector(&device);
    QVERIFY(device.open(list.first().path));
    QTRY_COMPARE_WITH_TIMEOUT(collector.payloads.size(), 1, 10000);
    QCOMPARE(device.deviceInfo().path, path);
    device.close();
}

// Runs the same burst twice on one device, first with a limit too small for it and then with ample
// room, to check both the dropping and the reset of the count.
void TestHIDDevice::backlogIsBoundedAndDropsAreCounted()
{
    // 500 reports offered at once to an owner that does not take them: a limit of 100
    // reports keeps the first 100 and counts the rest.
    QString text = QStringLiteral("interval 0\n");
    for (int i = 0; i < 500; ++i)
        text += reportLine(2, QByteArray(1, char(i % 256)) + char(i / 256));
    QVERIFY(VirtualInstrument::useScenarioText(text));
    HIDDevice device;
    // The limit is in bytes, and a queued report is charged 68 of them even though its payload
    // here is only two: 6800 bytes hold 100 reports. Set before open(), so it applies from the
    // first report.
    device.setBacklogLimit(100 * 68);
    Collector collector(&device);
    QSignalSpy dropped(&device, &HIDDevice::reportsDropped);
    QVERIFY(device.open(instrument1));
    // No event loop meanwhile: the owner is stuck.
    QElapsedTimer waited;
    waited.start();
    // Sleeping instead of spinning the event loop keeps payloads from being delivered, so the
    // backlog fills. The loop ends once the instrument has played all 500 reports, or after 20
    // seconds.
    while (!VirtualInstrument::stats(0).finished && waited.elapsed() < 20000)
        QThread::msleep(5);
    QVERIFY(VirtualInstrument::stats(0).finished);
    QTRY_COMPARE_WITH_TIMEOUT(collector.payloads.size(), 100, 10000);
    // Indexes below 100 have a high byte of 0. The oldest reports are kept and the newest dropped,
    // so what arrives has no gaps.
    for (int i = 0; i < 100; ++i)
        QCOMPARE(collector.payloads.at(i), QByteArray(1, char(i)) + char(0));
    // The loss is reported in one signal carrying the number, 500 - 100 = 400, rather than one
    // signal per report.
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().first().toULongLong(), 400ULL);
    QCOMPARE(device.droppedReports(), 400ULL);
    device.close();

    // A new open counts afresh, and with room for the burst nothing is lost.
    VirtualInstrument::resetStats();
    device.setBacklogLimit(64LL * 1024 * 1024);
    QVERIFY(device.open(instrument1));
    // The collector still holds the 100 payloads of the first run, so all 500 of the second bring
    // it to 600.
    QTRY_COMPARE_WITH_TIMEOUT(collector.payloads.size(), 600, 20000);
    QCOMPARE(device.droppedReports(), 0ULL);
    QCOMPARE(dropped.count(), 1);
    device.close();
}

void TestHIDDevice::openErrorsTellTheReason_data()
{
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("permission") << EACCES << "" << int(OpenError::AccessDenied);
    // An error number of 0 stands for none given, so the reason has to be found in the message
    // text.
    QTest::newRow("permission, by the text only")
        << 0 << "Failed to open a device with path '/dev/hidraw3': Permission denied"
        << int(OpenError::AccessDenied);
    QTest::newRow("busy") << EBUSY << "" << int(OpenError::Busy);
    QTest::newRow("busy, by the text only") << 0 << "Device or resource busy" << int(OpenError::Busy);
    QTest::newRow("gone") << ENOENT << "No such device" << int(OpenError::NotFound);
    QTest::newRow("anything else") << EIO << "Input/output error" << int(OpenError::Other);
}

void TestHIDDevice::openErrorsTellTheReason()
{
    QFETCH(int, errnoValue);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(classifyOpenError(errnoValue, text, QStringLiteral("/dev/hidraw-none"))), expected);

    // And through a real failed open: an instrument that is open already is busy.
    if (expected == int(OpenError::Busy)) {
        QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("raw 01")));
        HIDDevice holder, second;
        QVERIFY(holder.open(instrument1));
        QVERIFY(!second.open(instrument1));
        QCOMPARE(second.lastOpenError(), OpenError::Busy);
        QVERIFY(second.lastOpenErrorText().contains(QLatin1String("busy")));
        holder.close();
        QVERIFY(second.open(instrument1));
        // A successful open clears the error left by the failed one on the same object.
        QCOMPARE(second.lastOpenError(), OpenError::None);
        second.close();
    } else if (expected == int(OpenError::NotFound)) {
        HIDDevice device;
        QVERIFY(!device.open(QStringLiteral("virtual-instrument-9")));
        QCOMPARE(device.lastOpenError(), OpenError::NotFound);
    }
}

void TestHIDDevice::reopenAfterClose()
{
    QVERIFY(VirtualInstrument::useScenarioText(QStringLiteral("raw 01\nraw 02\n")));
    HIDDevice device;
    Collector collector(&device);
    QSignalSpy opened(&device, &HIDDevice::opened);
    for (int round = 1; round <= 3; ++round) {
        QVERIFY(device.open(instrument1));
        // Payloads add up over the rounds: 2, 4, then 6. Entries from index 4 on therefore belong
        // to the third round.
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
        // Checked with no event loop in between: close() must have released the handle by the time
        // it returns, even when the loop had barely begun.
        QCOMPARE(VirtualInstrument::stats(0).open, false);
    }
    // Every one of the 20 opens is matched by exactly one close of the handle.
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
    // Held by pointer so that the device can be destroyed while the spy and the collector are
    // still alive to receive its last signal.
    auto device = std::make_unique<HIDDevice>();
    QSignalSpy closed(device.get(), &HIDDevice::closed);
    Collector collector(device.get());
    QVERIFY(device->open(instrument1));
    QTRY_VERIFY_WITH_TIMEOUT(!collector.payloads.isEmpty(), 10000);
    device.reset();
    // The signal must come from HIDDevice's own destructor, because the QObject base destructor
    // cuts the connections.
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

    // The lengths are given because the data starts with a zero byte; taken as plain C strings,
    // both would be empty. 7 is the zero, BEGIN and the newline; 5 is the same with END.
    const QByteArray first("\0BEGIN\n", 7), second("\0END\n", 5);
    device.commandCtrl()->add(QSharedPointer<Command>::create(first, false, 2000, QVariant()), Pump::pmOnce);
    device.commandCtrl()->add(QSharedPointer<Command>::create(second, false, 2000, QVariant()), Pump::pmOnce);
    // Written unchanged, in order, while the read loop runs; answered at once, so the
    // scheduler never gives up on them.
    QTRY_COMPARE_WITH_TIMEOUT(VirtualInstrument::stats(0).writes.size(), 2, 10000);
    QCOMPARE(VirtualInstrument::stats(0).writes, (QList<QByteArray>{first, second}));
    // Leaves time for a repeat or a late timeout to show. The count of writes must stay at two, as
    // a pmOnce command is sent a single time.
    QTest::qWait(100);
    QCOMPARE(timeout.count(), 0);
    QCOMPARE(VirtualInstrument::stats(0).writes.size(), 2);
    device.close();

    // A command released while nothing is open is not written.
    device.commandCtrl()->add(QSharedPointer<Command>::create(first, false, 2000, QVariant()), Pump::pmOnce);
    // The event loop runs here so that the scheduler gets its chance to release the command; the
    // count must still be the two writes from before close().
    QTest::qWait(50);
    QCOMPARE(VirtualInstrument::stats(0).writes.size(), 2);
}

// Sets up a QCoreApplication without a GUI, which supplies the event handling that the waits and
// the deliveries between threads depend on.
QTEST_GUILESS_MAIN(TestHIDDevice)
#include "tst_hiddevice.moc"
