// The virtual instrument is the fixture of every transport and link test, so its frames
// and its report stream are checked here against the instrument's layouts.

#include "FrameEncoder.h"
#include "Scenario.h"
#include "ScenarioPlayer.h"
#include "VirtualInstrument.h"

#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <hidapi.h>

using namespace VirtualInstrument;

namespace {

// Closes the handle however the test ends, so a failed case leaves the instrument free.
using Handle = std::unique_ptr<hid_device, decltype(&hid_close)>;
// The unique_ptr skips its deleter when the open failed, so a null handle can be returned and
// tested like a plain pointer.
Handle openPath(const QString &path)
{
    // qPrintable gives the text in the local 8-bit encoding, which is enough for ASCII paths. A
    // path with other characters has to be opened with its UTF-8 bytes instead.
    return Handle(hid_open_path(qPrintable(path)), &hid_close);
}

QString hex(const QByteArray &bytes)
{
    // Upper case with single spaces is the form the expected columns are written in, so the two
    // can be compared as plain text.
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

// Cuts every frame with a matching checksum out of a byte stream (type, mode, length).
QStringList framesIn(const QByteArray &stream)
{
    QStringList found;
    int at = 0;
    // The two header bytes and the two length bytes must be present before the length can be read.
    while ((at = stream.indexOf("\xAB\xCD", at)) >= 0 && at + 4 <= stream.size()) {
        // The big-endian length field leaves out the first four bytes: a 37 byte frame carries 00
        // 21, that is 33, and 33 + 4 gives 37 again.
        const int length = (quint8(stream.at(at + 2)) << 8 | quint8(stream.at(at + 3))) + 4;
        // Eight bytes is the smallest frame: header, length, type, mode and checksum. The second
        // test keeps a frame cut off at the end of the stream from being read past its end.
        if (length >= 8 && at + length <= stream.size()) {
            const QByteArray f = stream.mid(at, length);
            // The sum starts at the type byte and stops before its own two bytes. In AB CD 00 04
            // 02 09 00 0B it covers 02 and 09, which add up to 000B.
            const quint16 sum = FrameEncoder::checksum(f, 4, length - 6);
            if ((quint8(f.at(length - 2)) << 8 | quint8(f.at(length - 1))) == sum) {
                found << QStringLiteral("%1/%2/%3").arg(int(f.at(4))).arg(int(f.at(5))).arg(length);
                // A good frame is skipped whole, so header bytes that happen to occur inside its
                // data are not taken for another frame.
                at += length;
                continue;
            }
        }
        // After a mismatch the search moves by one byte only, so an intact frame that begins
        // inside the damaged one is still found.
        ++at;
    }
    return found;
}

// Reads until the scenario has nothing more: each entry is the length byte of a report
// and, when a read did not return the full 64 bytes, "/size"; "E" for a failed read.
QString readAll(hid_device *dev, int maxReads = 50)
{
    QStringList seen;
    unsigned char buffer[64];
    // The limit is what ends the loop on an unplugged instrument, where every further read fails
    // and 0 never comes.
    for (int i = 0; i < maxReads; ++i) {
        // With a timeout of 0 the call returns at once, so a report that is not due yet ends the
        // list just as the end of the scenario does.
        const int n = hid_read_timeout(dev, buffer, sizeof buffer, 0);
        if (n == 0)
            break;
        if (n < 0)
            seen << QStringLiteral("E");
        else
            seen << (n == 64 ? QString::number(buffer[0]) : QStringLiteral("%1/%2").arg(buffer[0]).arg(n));
    }
    return seen.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs init() before every test function and every data row, and a slot ending in _data
// fills the table for the slot of the same name. init() chooses no scenario, so a test that opens
// an instrument has to set its own first.
class TestVirtualInstrument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void encodedBytes_data();
    void encodedBytes();
    void frameLengthsAndChecksums_data();
    void frameLengthsAndChecksums();
    void scenarioErrors_data();
    void scenarioErrors();
    void reportStream_data();
    void reportStream();
    void pacingHoldsBackReports();
    void enumerationFiltersByIds_data();
    void enumerationFiltersByIds();
    void openingRules();
    void writesAreRecorded();
    void builtinScenariosParse();
    void demoShowsEveryMode();
    void unplugRemovesTheDeviceUntilReplug();
    void replugUnderAnotherPath();
    void unplugWithoutReplugIsForGood();
    void serialNumber_data();
    void serialNumber();
};

namespace {

// Asks for the instrument's ids only, so the unrelated device is left out. The paths are copied
// into strings before the list that owns them is freed.
QStringList listedPaths()
{
    QStringList paths;
    hid_device_info *list = hid_enumerate(instrumentVendorId, instrumentProductId);
    for (hid_device_info *d = list; d; d = d->next)
        paths << QString::fromUtf8(d->path);
    hid_free_enumeration(list);
    return paths;
}

// Returns the byte after the length byte, or the read's own result when there is no payload: 0 for
// nothing in time, -1 for a failure. The scenarios used with it send 01, 02 and 03, so a payload
// is not mistaken for a timeout.
int firstPayloadByte(hid_device *dev, int timeoutMs = 0)
{
    unsigned char buffer[64];
    const int n = hid_read_timeout(dev, buffer, sizeof buffer, timeoutMs);
    return n > 1 ? buffer[1] : n;
}

} // namespace

// Later tests count opens, closes and errors exactly, so the counters must start from zero, and a
// test that attached two instruments or none must not affect the next.
void TestVirtualInstrument::init()
{
    setInstrumentCount(1);
    resetStats();
}

// The offset counts from the first header byte, so 4 is the type and 6 the first byte after the
// mode. Only as many bytes as expected holds are compared.
void TestVirtualInstrument::encodedBytes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");

    const QString irFields = QStringLiteral("res=25.0GΩ lc=0.5nA vset=500 vout=498");
    // A reading is a big-endian 32-bit float followed by a unit code: 25.0 is 41 C8 00 00 and GΩ
    // is 01.
    QTest::newRow("live IR resistance and unit") << 2 << "IR" << irFields << 15 << "41 C8 00 00 01";
    QTest::newRow("live IR current and unit") << 2 << "IR" << irFields << 6 << "3F 00 00 00 00";
    // Voltages are 16-bit whole numbers, high byte first: 500 is 01 F4 and 498 is 01 F2.
    QTest::newRow("live IR voltages") << 2 << "IR" << irFields << 11 << "01 F4 01 F2";
    // Both halves of a time are plain binary, not decimal digits, so 48 becomes 30 in hex.
    QTest::newRow("live IR time packs first:second") << 2 << "IR" << "irTime=01:48" << 33 << "01 30";
    // The mode is written in lower case here, and one flag as 1 and the other as yes, so these
    // spellings are covered as well.
    QTest::newRow("live IR flags") << 2 << "ir" << "testing=1 resOver=yes" << 22 << "01 01";
    QTest::newRow("raw unit code") << 2 << "IR" << "res=1 res.unit=7" << 19 << "07";
    // The stored layout has its own order: 500 as 01 F4 comes first, then 0.25 as 3E 80 00 00 and
    // the unit code 00 for uF.
    QTest::newRow("stored CAP puts the voltage first") << 3 << "CAP" << "vset=500 cap=0.25uF" << 6
                                                       << "01 F4 00 00 3E 80 00 00";
    QTest::newRow("live CAP over") << 2 << "CAP" << "cap=50 over=1" << 15 << "02";
    // The live RES frame carries this flag inverted while the stored one does not. The three rows
    // together pin that down, since either rule alone would pass some of them.
    QTest::newRow("live RES testing is sent as 0") << 2 << "RES" << "res=1 testing=1" << 11 << "00";
    QTest::newRow("live RES idle is sent as 1") << 2 << "RES" << "res=1" << 11 << "01";
    QTest::newRow("stored RES testing is sent as 1") << 3 << "RES" << "res=1 testing=1" << 11 << "01";
    QTest::newRow("RES status word") << 2 << "RES" << "status=----" << 12 << "01";
    // The number is sent as its magnitude, 00 0C for 12, and the sign travels in a byte of its
    // own.
    QTest::newRow("negative volts mean DC with the sign") << 2 << "VOLT" << "volt=-12" << 6
                                                         << "00 0C 01 01";
    QTest::newRow("AC volts") << 2 << "VOLT" << "volt=230V acdc=AC overload=1" << 6
                              << "00 E6 00 00 00 00 02";
    // The limit is a 32-bit whole number, unlike the float readings: 100 is 00 00 00 64, and the
    // unit code 00 stands for M.
    QTest::newRow("COMP limit, unit and verdict") << 2 << "COMP" << "resComp=100M result=pass" << 15
                                                  << "00 00 00 64 00";
    QTest::newRow("COMP verdict byte") << 2 << "COMP" << "result=pass" << 25 << "02";
    QTest::newRow("COMP fail") << 3 << "COMP" << "result=fail" << 25 << "01";
    QTest::newRow("PI value") << 2 << "PI" << "piValue=2.5" << 25 << "40 20 00 00";
    // 1.5 is 3F C0 00 00 as a float, and T has the unit code 02, one above G.
    QTest::newRow("DAR second resistance") << 3 << "DAR" << "res2=1.5T" << 20 << "3F C0 00 00 02";
    QTest::newRow("Time set time") << 2 << "Time" << "timeSet=10:00" << 26 << "0A 00";
    QTest::newRow("NaN reading") << 2 << "IR" << "res=nan" << 15 << "7F C0 00 00";
    // A number is accepted as a mode even when no layout belongs to it. The frame then holds only
    // type and mode, and its checksum is 2 + 9 = 0B.
    QTest::newRow("unknown mode number") << 2 << "9" << "" << 4 << "02 09 00 0B";
}

void TestVirtualInstrument::encodedBytes()
{
    QFETCH(int, type);
    QFETCH(QString, mode);
    QFETCH(QString, fields);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QString error;
    const QByteArray frame = FrameEncoder::encode(FrameEncoder::FrameType(type), mode,
                                                  fields.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                                                  &error);
    // An empty array is how encode() reports failure, so the error text is shown before any byte
    // is compared.
    QVERIFY2(!frame.isEmpty(), qPrintable(error));
    QCOMPARE(hex(frame.mid(offset, QByteArray::fromHex(expected.toLatin1()).size())), expected);
}

void TestVirtualInstrument::frameLengthsAndChecksums_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("length");
    // The three arrays run in parallel: a mode's position here selects its live and its stored
    // length below.
    const char *const modes[] = {"IR", "Time", "PI", "DAR", "COMP", "CAP", "VOLT", "RES"};
    const int live[] = {37, 30, 42, 42, 32, 18, 15, 18};
    const int stored[] = {34, 25, 39, 39, 29, 17, 13, 15};
    // Two rows for each mode, sixteen in all, encoded without fields, so the length comes from the
    // layout alone.
    for (int m = 0; m < 8; ++m) {
        QTest::addRow("live %s", modes[m]) << 2 << modes[m] << QString() << live[m];
        QTest::addRow("stored %s", modes[m]) << 3 << modes[m] << QString() << stored[m];
    }
    // size= overrides the length of the layout, here 36 instead of 37. The row still demands a
    // matching length field and checksum, so only the size differs from a normal frame.
    QTest::newRow("shortened") << 2 << "IR" << "size=36 res=5G" << 36;
    QTest::newRow("lengthened") << 3 << "RES" << "size=20" << 20;
}

void TestVirtualInstrument::frameLengthsAndChecksums()
{
    QFETCH(int, type);
    QFETCH(QString, mode);
    QFETCH(QString, fields);
    QFETCH(int, length);
    QString error;
    const QByteArray frame = FrameEncoder::encode(FrameEncoder::FrameType(type), mode,
                                                  fields.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                                                  &error);
    QVERIFY2(!frame.isEmpty(), qPrintable(error));
    QCOMPARE(frame.size(), length);
    // Finding exactly one frame proves that the length field and the checksum fit the bytes, which
    // the size alone would not show.
    QCOMPARE(framesIn(frame).size(), 1);
    QCOMPARE(int(frame.at(4)), type);
}

// The message column is a part of the full error text. Where it begins with scenario:2: the number
// is the line of the fault, counted from 1.
void TestVirtualInstrument::scenarioErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown step") << "interval 5\nwobble 3" << "scenario:2: unknown step";
    QTest::newRow("unknown field") << "live IR foo=1" << "scenario:1: \"foo\" is not a field of a live IR";
    QTest::newRow("field of the other layout") << "stored CAP testing=1" << "not a field of a stored CAP";
    QTest::newRow("unit of the wrong kind") << "live IR lc=5GΩ" << "unknown unit \"GΩ\" for lc";
    // 40000 would fit into two unsigned bytes and is still refused.
    QTest::newRow("volts out of range") << "live IR vset=40000" << "bad value \"40000\" for vset";
    // 300 does not fit into the single byte that a time has for its first half.
    QTest::newRow("bad time") << "live Time testTime=300:00" << "bad value";
    QTest::newRow("two status flags") << "live CAP over=1 low=1" << "together with another";
    QTest::newRow("key twice") << "live IR res=1 res=2" << "given twice";
    QTest::newRow("unknown mode") << "live OHM" << "unknown mode";
    QTest::newRow("replug without unplug") << "raw 01\nreplug 100" << "scenario:2: replug must follow unplug";
    QTest::newRow("replug twice") << "unplug\nreplug 1\nreplug 2" << "scenario:3: replug must follow unplug";
    QTest::newRow("replug without time") << "unplug\nreplug" << "replug needs milliseconds";
    QTest::newRow("serial of two words") << "serial A B" << "serial needs one word";
    // A live IR is 37 bytes long, so byte 40 lies outside. This shows only once the frame is
    // known, yet the error names the line of the cut.
    QTest::newRow("cut outside the frame") << "cut 40\nlive IR" << "scenario:1: cut 40 must lie inside";
    // Positions count from 0, so two bytes have the positions 0 and 1, and 2 is already too far.
    QTest::newRow("corrupt outside the frame") << "corrupt 2 7\nraw 01 02" << "beyond the 2 bytes";
    QTest::newRow("cut before a pause") << "cut 3\npause 10\nlive IR" << "must come right before";
    QTest::newRow("cut at the end") << "live IR\ncut 3" << "with nothing after it";
    QTest::newRow("odd hex") << "raw ABC" << "raw needs bytes in hex";
    // 64 bytes is one too many: a report is 64 bytes and its first one holds the length.
    QTest::newRow("report too long") << QStringLiteral("report 1 ") + QString(64 * 2, QLatin1Char('0'))
                                     << "at most 63 bytes";
    // The fault is noticed at the end of the text but reported at the repeat that was left open.
    QTest::newRow("repeat without end") << "repeat 2\nlive IR" << "scenario:1: repeat without end";
    QTest::newRow("end without repeat") << "end" << "end without repeat";
    QTest::newRow("missing include") << "include /nonexistent/x.scn" << "cannot read";
    QTest::newRow("bad packing") << "packing tight" << "packing is";
}

void TestVirtualInstrument::scenarioErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Scenario scenario;
    QString error;
    // parse() is tried on a separate Scenario first, so the message is checked without touching
    // the instrument.
    QVERIFY(!Scenario::parse(text, QString(), &scenario, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // A failed scenario leaves the one in use untouched.
    QVERIFY(useScenarioText(QStringLiteral("raw 01")));
    // The text is refused a second time through the instrument. The read below must still give the
    // single byte of raw 01, not the steps that stood before the fault.
    QVERIFY(!useScenarioText(text));
    Handle dev = openPath(instrumentPath(0));
    QVERIFY(dev);
    QCOMPARE(readAll(dev.get()), QStringLiteral("1"));
}

// In the reads column a number is the length byte of a full 64 byte report. The case raw 05
// therefore reads as 1, for one byte of data, not as 5.
void TestVirtualInstrument::reportStream_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reads");
    QTest::newRow("one frame per report") << "live IR\nstored RES" << "37,15";
    // The first report ends between the two header bytes, 1 + 36 = 37, so a reader has to join
    // reports before it can recognise a frame.
    QTest::newRow("cut splits the header") << "cut 1\nlive IR" << "1,36";
    // Cut positions count from the start of the frame, not from the cut before: 10, 20 and 30
    // leave three pieces of 10 and a rest of 7.
    QTest::newRow("several cuts") << "cut 10 20 30\nlive IR" << "10,10,10,7";
    QTest::newRow("long data over several reports") << QStringLiteral("raw ") + QString(100 * 2, QLatin1Char('1'))
                                                    << "63,37";
    // Three frames of 37 make 111 bytes, which go out as 63 and 48 with no regard to where a frame
    // ends.
    QTest::newRow("full packing") << "packing full\nlive IR\nlive IR\nlive IR" << "63,48";
    // The first 18 byte frame and 5 bytes of the second share a report, 23 in all. The cut closes
    // it although there is room, and 13 bytes remain.
    QTest::newRow("full packing honours cuts") << "packing full\nlive RES\ncut 5\nlive RES" << "23,13";
    // Even a pause of 0 ms closes the report, otherwise the two frames would arrive as one of 36.
    QTest::newRow("pause ends a packed report") << "packing full\nlive RES\npause 0\nlive RES" << "18,18";
    // The length byte is sent as given, even though it claims 200 bytes and only two follow. The
    // read returns 3 bytes instead of the usual 64.
    QTest::newRow("exact report") << "report 200 AB CD" << "200/3";
    QTest::newRow("empty report") << "report 0" << "0/1";
    QTest::newRow("read errors then data") << "errors 2\nraw 05" << "E,E,1";
    // The failures go on until the read limit of six is reached, and raw 06 is not delivered.
    QTest::newRow("unplugged stays unplugged") << "raw 05\nunplug\nraw 06" << "1,E,E,E,E,E";
    QTest::newRow("repeat") << "repeat 3\nraw 01\nend" << "1,1,1";
    // The inner repeat runs anew in every round of the outer one, giving 1,2,2 twice.
    QTest::newRow("nested repeat") << "repeat 2\nraw 01\nrepeat 2\nraw 0203\nend\nend"
                                   << "1,2,2,1,2,2";
    QTest::newRow("repeat zero") << "repeat 0\nraw 01\nend\nraw 0203" << "2";
    // A loop without anything to send must count as the end. Otherwise looking for its next report
    // would go on forever.
    QTest::newRow("repeat of nothing ends") << "repeat forever\ninterval 0\nend" << "";
    QTest::newRow("comments and blank lines") << "# header\n\n  raw 01 # trailing\n" << "1";
}

void TestVirtualInstrument::reportStream()
{
    QFETCH(QString, text);
    QFETCH(QString, reads);
    QString error;
    QVERIFY2(useScenarioText(text, &error), qPrintable(error));
    Handle dev = openPath(instrumentPath(0));
    QVERIFY(dev);
    // Six reads are enough for the longest expected list, and they bound the unplugged case.
    QCOMPARE(readAll(dev.get(), 6), reads);
}

void TestVirtualInstrument::pacingHoldsBackReports()
{
    // The interval lies between reports, so the first is due at once and only the second has to
    // wait.
    QVERIFY(useScenarioText(QStringLiteral("interval 60000\nraw 01\nraw 02\n")));
    Handle dev = openPath(instrumentPath(0));
    QVERIFY(dev);
    unsigned char buffer[64];
    QCOMPARE(hid_read_timeout(dev.get(), buffer, sizeof buffer, 0), 64);
    // The second report is a minute away: a short read times out.
    QCOMPARE(hid_read_timeout(dev.get(), buffer, sizeof buffer, 20), 0);
    // The second report is still to come, so the scenario must not count as finished after a
    // timeout.
    QCOMPARE(stats(0).finished, false);
    // The old handle has to be closed first. Assigning the new one directly would open it while
    // the old is still held, and an open instrument refuses a second open.
    dev.reset();

    // A reopen starts the scenario again from its beginning.
    dev = openPath(instrumentPath(0));
    QVERIFY(dev);
    QCOMPARE(hid_read_timeout(dev.get(), buffer, sizeof buffer, 0), 64);
    // The payload tells a restart from a continuation: 1 is the first report again, while 2 would
    // mean that the scenario had carried on.
    QCOMPARE(int(buffer[1]), 1);
}

void TestVirtualInstrument::enumerationFiltersByIds_data()
{
    QTest::addColumn<int>("instruments");
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<QStringList>("paths");
    // The paths are compared in order, and the unrelated device is listed between the two
    // instruments. A reader that simply takes the first or last entry is thus put to the test.
    const QString one = instrumentPath(0), two = instrumentPath(1), other = otherDevicePath();
    QTest::newRow("instrument ids, two attached")
        << 2 << int(instrumentVendorId) << int(instrumentProductId) << QStringList{one, two};
    // An id of 0 matches any device, as in hidapi itself.
    QTest::newRow("any device") << 2 << 0 << 0 << QStringList{one, other, two};
    QTest::newRow("vendor only") << 2 << int(instrumentVendorId) << 0 << QStringList{one, two};
    QTest::newRow("the other device") << 2 << int(otherVendorId) << int(otherProductId)
                                      << QStringList{other};
    QTest::newRow("ids nobody has") << 2 << int(instrumentVendorId) << 0x9999 << QStringList();
    QTest::newRow("no instrument attached") << 0 << int(instrumentVendorId) << int(instrumentProductId)
                                            << QStringList();
}

void TestVirtualInstrument::enumerationFiltersByIds()
{
    QFETCH(int, instruments);
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(QStringList, paths);
    // Replaces the single instrument that init() attached, and must come before the enumeration.
    setInstrumentCount(instruments);
    QStringList seen;
    hid_device_info *list = hid_enumerate(ushort(vendorId), ushort(productId));
    for (hid_device_info *d = list; d; d = d->next) {
        seen << QString::fromUtf8(d->path);
        QVERIFY(vendorId == 0 || d->vendor_id == vendorId);
        // The unrelated device must have these strings too, since a caller may read them before it
        // looks at the ids.
        QVERIFY(d->serial_number && d->product_string && d->manufacturer_string);
    }
    hid_free_enumeration(list);
    QCOMPARE(seen, paths);
}

void TestVirtualInstrument::openingRules()
{
    setInstrumentCount(2);
    QVERIFY(useScenarioText(QStringLiteral("raw 01")));
    // Without a serial number the first matching device is opened, which is instrument 0.
    Handle first(hid_open(instrumentVendorId, instrumentProductId, nullptr), &hid_close);
    QVERIFY(first);
    QCOMPARE(QString::fromUtf8(hid_get_device_info(first.get())->path), instrumentPath(0));
    QVERIFY2(!openPath(instrumentPath(0)), "an open instrument is busy");
    // A failed open leaves no handle to ask, so hidapi keeps its message under the null handle.
    QVERIFY(QString::fromWCharArray(hid_error(nullptr)).contains(QLatin1String("busy")));

    // The serial number selects the second instrument while the first is held, so being busy
    // concerns one instrument and not the whole library.
    Handle second(hid_open(instrumentVendorId, instrumentProductId, L"VI-0002"), &hid_close);
    QVERIFY(second);
    QCOMPARE(QString::fromUtf8(hid_get_device_info(second.get())->path), instrumentPath(1));
    QVERIFY(!openPath(QStringLiteral("virtual-instrument-9")));
    // A path in the style of a real device is refused like an unknown one, so a test does not
    // reach hardware by accident.
    QVERIFY(!openPath(QStringLiteral("/dev/hidraw0")));

    QCOMPARE(stats(0).open, true);
    first.reset();
    second.reset();
    QCOMPARE(stats(0).open, false);
    // The open refused as busy is not counted, only the one that succeeded.
    QCOMPARE(stats(0).opens, 1);
    QCOMPARE(stats(0).closes, 1);

    // The unrelated device opens but never reports.
    Handle other = openPath(otherDevicePath());
    QVERIFY(other);
    unsigned char buffer[64];
    // 0 means silence, not failure: a read of this device times out rather than giving -1.
    QCOMPARE(hid_read_timeout(other.get(), buffer, sizeof buffer, 0), 0);
}

void TestVirtualInstrument::writesAreRecorded()
{
    QVERIFY(useScenarioText(QStringLiteral("raw 01\nunplug")));
    Handle dev = openPath(instrumentPath(0));
    QVERIFY(dev);
    // hidapi expects the report id in the first byte, 0 for a device without numbered reports, so
    // the command text starts at the second.
    const unsigned char command[] = {0, 'E', 'N', 'D', '\n'};
    // A successful write returns the full length, with the id byte included.
    QCOMPARE(hid_write(dev.get(), command, sizeof command), int(sizeof command));
    unsigned char buffer[64];
    QCOMPARE(hid_read_timeout(dev.get(), buffer, sizeof buffer, 0), 64);
    // This read is the one that reaches the unplug step, so the cable is out only from here on.
    QCOMPARE(hid_read_timeout(dev.get(), buffer, sizeof buffer, 0), -1);
    // The cable is out: writes fail too.
    QCOMPARE(hid_write(dev.get(), command, sizeof command), -1);
    dev.reset();
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. Only the write made before the unplug is recorded, id byte included.
    QCOMPARE(stats(0).writes, QList<QByteArray>{QByteArray("\0END\n", 5)});
    // Both a read and a write failed, but only one of the two adds to this count.
    QCOMPARE(stats(0).errors, 1);
}

void TestVirtualInstrument::builtinScenariosParse()
{
    const QStringList names = builtinScenarios();
    QVERIFY(names.contains(QStringLiteral("demo.scn")));
    QVERIFY(names.contains(QStringLiteral("full-rate.scn")));
    for (const QString &name : names) {
        QString error;
        QVERIFY2(useBuiltinScenario(name, &error), qPrintable(error));
    }
    // An unknown name is reported as a failure, so a misspelt scenario does not pass unnoticed.
    QVERIFY(!useBuiltinScenario(QStringLiteral("nope.scn")));
}

void TestVirtualInstrument::demoShowsEveryMode()
{
    auto demo = std::make_shared<Scenario>();
    QString error;
    QVERIFY2(Scenario::load(QStringLiteral(":/virtual-instrument/scenarios/demo.scn"), demo.get(), &error),
             qPrintable(error));
    // The player is driven directly, without a device. Its events carry their due times, so the
    // whole demo is run through without waiting for it.
    ScenarioPlayer player(demo);
    QByteArray stream;
    // Starts below zero so that a first event due at 0 passes the check.
    qint64 lastDue = -1;
    int errors = 0;
    for (;;) {
        const ScenarioPlayer::Event &event = player.peek();
        if (event.kind == ScenarioPlayer::Event::End)
            break;
        QVERIFY(event.due >= lastDue); // time only moves forward
        lastDue = event.due;
        if (event.kind == ScenarioPlayer::Event::Report)
            stream += event.report.mid(1, quint8(event.report.at(0)));
        else
            ++errors;
        // peek() does not advance, so without this call the loop would see the same event forever.
        // It comes last because event still refers to what peek() returned.
        player.take();
    }
    const QStringList frames = framesIn(stream);
    for (int mode = 0; mode < 8; ++mode) {
        // The slash at the end keeps a longer mode number from matching, as 2/1/ does not fit
        // 2/10/.
        const QString live = QStringLiteral("2/%1/").arg(mode);
        const QString stored = QStringLiteral("3/%1/").arg(mode);
        QVERIFY2(std::any_of(frames.begin(), frames.end(), [&](const QString &f) { return f.startsWith(live); }),
                 qPrintable(live));
        QVERIFY2(std::any_of(frames.begin(), frames.end(), [&](const QString &f) { return f.startsWith(stored); }),
                 qPrintable(stored));
    }
    QVERIFY(errors > 0); // the noisy line drops a few reads
    // Compressed, but slow enough to watch: well over a minute.
    qInfo("demo plays for %lld s", lastDue / 1000);
    QVERIFY(lastDue > 30000);
}

void TestVirtualInstrument::unplugRemovesTheDeviceUntilReplug()
{
    QVERIFY(useScenarioText(QStringLiteral("raw 01\nunplug\nreplug 150\nraw 02\nraw 03")));
    Handle old = openPath(instrumentPath(0));
    QVERIFY(old);
    QCOMPARE(firstPayloadByte(old.get()), 1);
    // Reading is what moves the scenario on to the unplug, so this failing read must come before
    // the checks below.
    QCOMPARE(firstPayloadByte(old.get()), -1);
    // Gone: not listed, not openable, and its old handle stays dead.
    QCOMPARE(listedPaths(), QStringList());
    // The instrument counts as closed from the unplug on, although the program still holds its
    // handle.
    QCOMPARE(stats(0).open, false);
    QCOMPARE(stats(0).unplugs, 1);
    // Cleared first, so that the ENOENT below can only come from this open and not from an earlier
    // call.
    errno = 0;
    QVERIFY(!openPath(instrumentPath(0)));
    QCOMPARE(errno, ENOENT);
    // The 150 ms run by the clock without anyone reading, so the list is polled until the path
    // returns. The 5 s only bound a failing run.
    QTRY_COMPARE_WITH_TIMEOUT(listedPaths(), QStringList{instrumentPath(0)}, 5000);
    QCOMPARE(firstPayloadByte(old.get()), -1);

    // Plugged back in: a new open carries on after the replug, although the program has
    // not closed its dead handle yet.
    Handle again = openPath(instrumentPath(0));
    QVERIFY(again);
    // A wait is allowed from here on, since the reports after a replug need not be due at the
    // moment of the open.
    QCOMPARE(firstPayloadByte(again.get(), 1000), 2);
    // The late close of the dead handle must leave the new one alone: the instrument stays open
    // and the next report still arrives.
    old.reset();
    QCOMPARE(stats(0).open, true);
    QCOMPARE(firstPayloadByte(again.get(), 1000), 3);
    again.reset();
    QCOMPARE(stats(0).open, false);
    // The open refused while the cable was out is not among the two.
    QCOMPARE(stats(0).opens, 2);

    // The next open after a plain close starts the scenario over.
    Handle fresh = openPath(instrumentPath(0));
    QCOMPARE(firstPayloadByte(fresh.get(), 1000), 1);
}

void TestVirtualInstrument::replugUnderAnotherPath()
{
    const QString moved = QStringLiteral("virtual-仪器-2");
    QVERIFY(useScenarioText(QStringLiteral("raw 01\nunplug\nreplug 0 ") + moved + QStringLiteral("\nraw 02")));
    Handle old = openPath(instrumentPath(0));
    QCOMPARE(firstPayloadByte(old.get()), 1);
    QCOMPARE(firstPayloadByte(old.get()), -1);
    // With replug 0 the instrument is back at once, so no polling is needed here.
    QCOMPARE(listedPaths(), QStringList{moved});
    // instrumentPath() follows the move, which is why the old path is spelled out in the next
    // check.
    QCOMPARE(instrumentPath(0), moved);
    QVERIFY(!openPath(QStringLiteral("virtual-instrument-1")));
    // The path has characters outside ASCII, and openPath() would pass them in the local encoding.
    // The UTF-8 bytes match the encoding in which listed paths are read.
    Handle again(hid_open_path(moved.toUtf8().constData()), &hid_close);
    QVERIFY(again);
    QCOMPARE(firstPayloadByte(again.get(), 1000), 2);
}

void TestVirtualInstrument::unplugWithoutReplugIsForGood()
{
    setInstrumentCount(2);
    // The instruments get separate scenarios, so one can be pulled while the other stays attached.
    QVERIFY(setInstrumentScenarioText(0, QStringLiteral("unplug")));
    QVERIFY(setInstrumentScenarioText(1, QStringLiteral("raw 01")));
    Handle dev = openPath(instrumentPath(0));
    QCOMPARE(firstPayloadByte(dev.get()), -1);
    // Leaves time for the instrument to come back by mistake, which a check right after the unplug
    // would miss.
    QTest::qWait(100);
    // Only the pulled one is gone.
    QCOMPARE(listedPaths(), QStringList{instrumentPath(1)});
    dev.reset();
    // Closing the dead handle is no replug either.
    QCOMPARE(listedPaths(), QStringList{instrumentPath(1)});
    // A new scenario starts with the cable in.
    QVERIFY(setInstrumentScenarioText(0, QStringLiteral("raw 01")));
    // The outer parentheses are needed because the macro would take the comma inside the braces
    // for the start of another argument.
    QCOMPARE(listedPaths(), (QStringList{instrumentPath(0), instrumentPath(1)}));
}

// The serial step changes what both the enumeration and an open handle report. The first
// instrument has VI-0001 when a scenario names nothing.
void TestVirtualInstrument::serialNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("serial");
    QTest::newRow("default") << "raw 01" << "VI-0001";
    QTest::newRow("named") << "serial OR-2024-117\nraw 01" << "OR-2024-117";
    QTest::newRow("none") << "serial none\nraw 01" << "";
}

void TestVirtualInstrument::serialNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, serial);
    QVERIFY(useScenarioText(text));
    // The list is read before the instrument is opened, so the serial number is known without
    // holding a handle.
    hid_device_info *list = hid_enumerate(instrumentVendorId, instrumentProductId);
    QVERIFY(list);
    QCOMPARE(QString::fromWCharArray(list->serial_number), serial);
    hid_free_enumeration(list);
    Handle dev = openPath(instrumentPath(0));
    wchar_t text16[32];
    // The size counts wide characters, not bytes. Having no serial number is not an error: the
    // call still returns 0 and the text is empty.
    QCOMPARE(hid_get_serial_number_string(dev.get(), text16, 32), 0);
    QCOMPARE(QString::fromWCharArray(text16), serial);
}

// Runs without a GUI but with an application object, whose event loop the timed waits use. The moc
// file is included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestVirtualInstrument)
#include "tst_virtualinstrument.moc"
