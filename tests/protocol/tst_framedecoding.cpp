// Decoding of live and stored frames into records: layouts, formatting, units, flags,
// replacement words and the lengths below which a frame yields nothing.

#include "FrameBuilder.h"
#include "FrameDecoder.h"
#include "FrameReassembler.h"
#include "ReadingFormat.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>

namespace {

using FB = FrameBuilder;

// Renders one member as text|value|unit, the form the expected strings use. Fifteen significant
// digits let a double such as 5.67 print as 5.67 without its binary tail, so rows can be written
// in plain decimals. The three strings go into one arg() call, which replaces all the markers in a
// single pass.
QString box(const ValueBox &b)
{
    return QStringLiteral("%1|%2|%3").arg(b.text, QString::number(b.value, 'g', 15), b.unit);
}

// The integer overload prints the value digit for digit, so a limit of -2147483648 is compared
// exactly and never goes through a double.
QString box(const ValueBoxInt &b)
{
    return QStringLiteral("%1|%2|%3").arg(b.text, QString::number(b.value), b.unit);
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Times are compared as their raw 16-bit word, not split into parts. The prefix stays outside
// toUpper(), so 304 becomes 0x0130 and not 0X0130.
QString packed(quint16 t)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(t, 4, 16, QLatin1Char('0')).toUpper();
}

// Every member of the record's class as key=value, inherited members included, so a
// test sees a member filled that should have stayed empty.
QMap<QString, QString> fields(const DMMData &r)
{
    // The casts below are separate ifs, not an else chain, because a record can match several of
    // them: a PI record, for example, fills the IR, Time and PIDAR keys as well as its own. Some
    // keys (res, vset, over, low) occur in more than one block, so for a class that matched two
    // such blocks the later one would overwrite the earlier.
    QMap<QString, QString> m;
    m[QStringLiteral("testing")] = flag(r.testing);
    if (auto ir = dynamic_cast<const DMMDataIR *>(&r)) {
        m[QStringLiteral("res")] = box(ir->res);
        m[QStringLiteral("lc")] = box(ir->lc);
        m[QStringLiteral("vset")] = box(ir->vset);
        m[QStringLiteral("vout")] = box(ir->vout);
        m[QStringLiteral("resOver")] = flag(ir->resOver);
        m[QStringLiteral("dar")] = box(ir->dar);
        m[QStringLiteral("pi")] = box(ir->pi);
        m[QStringLiteral("irTime")] = packed(ir->irTime);
    }
    if (auto t = dynamic_cast<const DMMDataTime *>(&r)) {
        m[QStringLiteral("testTime")] = packed(t->testTime);
        m[QStringLiteral("timeSet")] = packed(t->timeSet);
    }
    if (auto pd = dynamic_cast<const DMMDataPIDAR *>(&r)) {
        m[QStringLiteral("res2")] = box(pd->res2);
        m[QStringLiteral("timeSet2")] = packed(pd->timeSet2);
        m[QStringLiteral("res2Over")] = flag(pd->res2Over);
    }
    if (auto pi = dynamic_cast<const DMMDataPI *>(&r))
        m[QStringLiteral("piValue")] = box(pi->piValue);
    if (auto dar = dynamic_cast<const DMMDataDAR *>(&r))
        m[QStringLiteral("darValue")] = box(dar->darValue);
    if (auto c = dynamic_cast<const DMMDataCOMP *>(&r)) {
        m[QStringLiteral("resComp")] = box(c->resComp);
        m[QStringLiteral("result")] = QString::number(c->result);
    }
    if (auto c = dynamic_cast<const DMMDataCAP *>(&r)) {
        m[QStringLiteral("cap")] = box(c->cap);
        m[QStringLiteral("vset")] = box(c->vset);
        m[QStringLiteral("over")] = flag(c->over);
        m[QStringLiteral("low")] = flag(c->low);
    }
    if (auto v = dynamic_cast<const DMMDataVOLT *>(&r)) {
        m[QStringLiteral("volt")] = box(v->volt);
        m[QStringLiteral("acdc")] = v->acdc;
        m[QStringLiteral("negative")] = flag(v->negative);
        m[QStringLiteral("low")] = flag(v->low);
        m[QStringLiteral("overload")] = flag(v->overload);
    }
    if (auto res = dynamic_cast<const DMMDataRES *>(&r)) {
        m[QStringLiteral("res")] = box(res->res);
        m[QStringLiteral("over")] = flag(res->over);
    }
    return m;
}

// The class each mode must come as; consumers cast statically on this promise.
std::unique_ptr<DMMData> blankRecord(int mode)
{
    // A mode outside 0 to 7 falls through to a null pointer. records() dereferences the result
    // without a check, so its rows may only name these eight modes.
    switch (mode) {
    case DMMData::dmIR: return std::make_unique<DMMDataIR>();
    case DMMData::dmTime: return std::make_unique<DMMDataTime>();
    case DMMData::dmPI: return std::make_unique<DMMDataPI>();
    case DMMData::dmDAR: return std::make_unique<DMMDataDAR>();
    case DMMData::dmCOMP: return std::make_unique<DMMDataCOMP>();
    case DMMData::dmCAP: return std::make_unique<DMMDataCAP>();
    case DMMData::dmVOLT: return std::make_unique<DMMDataVOLT>();
    case DMMData::dmRES: return std::make_unique<DMMDataRES>();
    }
    return nullptr;
}

// Frames cut out and decoded as the link does it, records kept by frame type.
struct Stream
{
    // Appends the bytes, then takes frames until none is complete. The remainder stays in the
    // reassembler, so a later feed() continues where this one stopped, and one call can add
    // several records or none.
    void feed(const QByteArray &bytes)
    {
        frames.append(bytes.constData(), bytes.size());
        QByteArray frame;
        while (frames.takeFrame(frame)) {
            const auto record = FrameDecoder::decode(frame, QDateTime::currentDateTime());
            // A null record means the frame was cut out but gave nothing, so it leaves no trace in
            // either list. Everything that is not live lands in stored, which is enough because
            // decode() is expected to return records for the live and stored types only.
            if (record)
                (FrameDecoder::frameType(frame) == FB::Live ? live : stored) << record;
        }
    }

    // Carries unconsumed bytes from one feed() to the next, so each test makes its own Stream to
    // start empty.
    FrameReassembler frames;
    QList<QSharedPointer<DMMData>> live;
    QList<QSharedPointer<DMMData>> stored;
};

// The sign is appended as code point U+03A9, Greek capital omega, so it does not depend on the
// encoding of this source. Unicode also has a separate ohm sign, U+2126, which looks alike but
// would not compare equal.
QString om(const char *prefix)
{
    return QString::fromLatin1(prefix) + QChar(0x03A9);
}

const QString GOhm = om("G");
const QString MOhm = om("M");
const QString TOhm = om("T");
const QString Ohm = om("");
// Again the Greek letter, U+03BC, and not the look-alike micro sign U+00B5. The CAP rows compare
// units character by character.
const QString MicroF = QString(QChar(0x03BC)) + QLatin1Char('F');

// Live RES frame: the simplest carrier of one floating reading.
QByteArray liveRes(float v, quint8 status = 0)
{
    // Bytes 10 and 11 stay 0, which for a live RES frame means not over and still testing. Status
    // 0 leaves the number as the text, and statuses 1 to 3 would replace it.
    return FB(FB::Live, DMMData::dmRES, 18).f32(6, v).u8(12, status).bytes();
}

} // namespace

// For each test slot, Qt Test first calls the slot of the same name ending in _data to build a
// table, then runs the test once per row. The names given to addColumn() must match the QFETCH
// variables in name and type.
class TestFrameDecoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void records_data();
    void records();
    void floatingReadings_data();
    void floatingReadings();
    void floatingAsThePatternGaveIt_data();
    void floatingAsThePatternGaveIt();
    void unitCodes_data();
    void unitCodes();
    void minimumLength_data();
    void minimumLength();
    void unknownModes_data();
    void unknownModes();
    void stampAndRecordsOfTheirOwn();
};

// Each row builds one frame field by field and lists what the decoder must make of it. Bytes that
// should reach no member are often filled with marks such as 0xFFFF, 0xEE or 0x1234, so a read at
// a wrong offset shows up as a wrong value instead of an innocent zero.
void TestFrameDecoding::records_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("mode");
    // Members that differ from a blank record, "name=text|value|unit" or "name=value",
    // separated by ';'. Everything not named must keep its initial value.
    QTest::addColumn<QString>("expected");

    // The values must be streamed in the order in which the columns were added: frame, mode,
    // expected.
    const auto row = [](const char *name, const QByteArray &frame, int mode, const QString &e) {
        QTest::newRow(name) << frame << mode << e;
    };

    // ---- live ----
    row("live IR, worked example",
        FB(FB::Live, 0, 37)
            .f32(6, 0.5f).u8(10, 0).i16(11, 500).i16(13, 498).f32(15, 25.0f).u8(19, 1)
            .u16(20, 0xFFFF).u8(22, 1).u8(23, 1).f32(24, 1.23f).f32(28, 2.5f).u8(32, 0xEE)
            .u16(33, 0x0130).bytes(),
        0,
        "lc=0.50|0.5|nA;vset=500|500|V;vout=498|498|V;res=25.0|25|" + GOhm +
            ";testing=1;resOver=1;dar=1.23|1.23|;pi=2.50|2.5|;irTime=0x0130");
    // Byte 22 is 0x80 and still counts as testing, while byte 23 is 2 and does not set resOver.
    // Unit code 0xFF gives an empty resistance unit, and the zeroed floats read as "  0", padded
    // to width 3.
    row("live IR, flags: testing is any non-zero, over only 1",
        FB(FB::Live, 0, 37).u8(22, 0x80).u8(23, 2).u8(19, 0xFF).bytes(), 0,
        "lc=  0|0|nA;vset=0|0|V;vout=0|0|V;res=  0|0|;testing=1;dar=  0|0|;pi=  0|0|");
    // The voltages are signed: the bytes FF FF must come back as -1, not 65535, and 80 00 as
    // -32768, the lowest value the field can hold.
    row("live IR, negative voltages",
        FB(FB::Live, 0, 37).i16(11, -1).i16(13, -32768).u8(10, 2).bytes(), 0,
        "lc=  0|0|mA;vset=-1|-1|V;vout=-32768|-32768|V;res=  0|0|" + MOhm +
            ";dar=  0|0|;pi=  0|0|");
    // The reading 150.7 is expected as 150 in both text and value, because the stored number is
    // cut together with its text. The word 0x1234 at offset 22 must not appear in any member.
    row("live Time",
        FB(FB::Live, 1, 30)
            .f32(6, 12.5f).u8(10, 1).i16(11, 1000).i16(13, 1003).f32(15, 150.7f).u8(19, 2)
            .u16(20, 0x0203).u16(22, 0x1234).u8(24, 1).u8(25, 1).u16(26, 0x0A00).bytes(),
        1,
        "lc=12.5|12.5|uA;vset=1000|1000|V;vout=1003|1003|V;res=150|150|" + TOhm +
            ";testTime=0x0203;testing=1;resOver=1;timeSet=0x0A00");
    // PI and DAR share one layout. The float at offset 25 is the ratio, and the mode alone decides
    // whether it becomes piValue or darValue.
    const auto piDar = [](int mode, float ratio) {
        return FB(FB::Live, quint8(mode), 42)
            .f32(6, 3.0f).u8(10, 2).i16(11, 2500).i16(13, 2497).f32(15, 5.5f).u8(19, 0)
            .f32(20, 99.99f).u8(24, 1).f32(25, ratio).u16(29, 0x0A00).u16(31, 0xFFFF)
            .u8(33, 1).u8(34, 1).u16(35, 0x0100).u16(37, 0x0A00).u8(39, 1).bytes();
    };
    // Everything the two modes have in common. The second resistance is sent as 99.99 and must
    // read 99.9, since values from 10 up to 100 keep one decimal and are cut, not rounded.
    const QString piDarCommon =
        "lc=3.00|3|mA;vset=2500|2500|V;vout=2497|2497|V;res=5.50|5.5|" + MOhm +
        ";res2=99.9|99.9|" + GOhm +
        ";testTime=0x0A00;testing=1;resOver=1;timeSet=0x0100;timeSet2=0x0A00;res2Over=1";
    row("live PI", piDar(2, 2.0f), 2, piDarCommon + ";piValue=2.00|2|");
    row("live DAR", piDar(3, 1.33f), 3, piDarCommon + ";darValue=1.33|1.33|");
    // The limit at offset 15 is a 32-bit integer with its own unit code at 19, while the measured
    // resistance at 20 is a float with its unit at 24. The frame has no dar or pi, so the row
    // spells out that these two members hold 0 with empty text and unit.
    row("live COMP, pass",
        FB(FB::Live, 4, 32)
            .f32(6, 0.25f).u8(10, 1).i16(11, 500).i16(13, 501).i32(15, 100).u8(19, 1)
            .f32(20, 250.0f).u8(24, 1).u8(25, 2).u16(26, 0xFFFF).u8(28, 1).u8(29, 1).bytes(),
        4,
        "lc=0.25|0.25|uA;vset=500|500|V;vout=501|501|V;resComp=100|100|" + GOhm +
            ";res=250|250|" + GOhm + ";result=2;testing=1;resOver=1;dar=|0|;pi=|0|");
    // The verdict byte is passed on as it is, here 7, and not reduced to pass or fail. Byte 29 is
    // 2, which does not set resOver.
    row("live COMP, fail verdict copied, negative limit",
        FB(FB::Live, 4, 32).i32(15, -5).u8(19, 0).u8(25, 7).u8(29, 2).bytes(), 4,
        "lc=  0|0|nA;vset=0|0|V;vout=0|0|V;resComp=-5|-5|" + MOhm + ";res=  0|0|" + MOhm +
            ";result=7");
    // The lowest 32-bit value is 80 00 00 00 on the wire, so reading only half of the field would
    // give -32768 or 0 instead. Unit code 9 leaves the limit without a unit.
    row("live COMP, full 32-bit limit",
        FB(FB::Live, 4, 32).i32(15, std::numeric_limits<qint32>::min()).u8(19, 9).bytes(), 4,
        "lc=  0|0|nA;vset=0|0|V;vout=0|0|V;resComp=-2147483648|-2147483648|;res=  0|0|" +
            MOhm);
    // The live layout has the capacitance at 6, the voltage at 10 and the status at 15. The stored
    // one further down swaps the first two, so the two builders cannot be merged.
    const auto liveCap = [](quint8 status) {
        return FB(FB::Live, 5, 18).f32(6, 0.25f).i16(10, 500).u16(12, 0xFFFF).u8(14, 1)
            .u8(15, status).bytes();
    };
    row("live CAP", liveCap(0), 5, "cap=0.25|0.25|" + MicroF + ";vset=500|500|V;testing=1");
    row("live CAP, low: text LO, value kept", liveCap(1), 5,
        "cap=LO|0.25|" + MicroF + ";vset=500|500|V;testing=1;low=1");
    // Unlike VOLT and RES, where status 2 turns the text into OL, CAP keeps the number and only
    // raises the flag.
    row("live CAP, over: number kept", liveCap(2), 5,
        "cap=0.25|0.25|" + MicroF + ";vset=500|500|V;testing=1;over=1");
    // The frame carries the size of the voltage and its sign apart: v holds the magnitude and byte
    // 9 says whether it is negative. Both this byte and the DC byte count when non-zero, which is
    // why some rows use 0x40.
    const auto liveVolt = [](qint16 v, quint8 dc, quint8 neg, quint8 status) {
        return FB(FB::Live, 6, 15).i16(6, v).u8(8, dc).u8(9, neg).u16(10, 0xFFFF)
            .u8(12, status).bytes();
    };
    // The sign byte is still recorded as negative=1, but the value stays 250 because the sign is
    // applied for DC only.
    row("live VOLT AC ignores the sign flag", liveVolt(250, 0, 1, 0), 6,
        "volt=250|250|V;acdc=AC;negative=1;testing=1");
    row("live VOLT DC", liveVolt(1000, 1, 0, 0), 6, "volt=1000|1000|V;acdc=DC;testing=1");
    row("live VOLT DC negative", liveVolt(12, 0x40, 0x40, 0), 6,
        "volt=-12|-12|V;acdc=DC;negative=1;testing=1");
    // The sign is applied to the value even when the text is replaced, so the box reads OL but
    // holds -12.
    row("live VOLT DC negative overload", liveVolt(12, 1, 1, 2), 6,
        "volt=OL|-12|V;acdc=DC;negative=1;overload=1;testing=1");
    row("live VOLT low", liveVolt(3, 0, 0, 1), 6, "volt=LO|3|V;acdc=AC;low=1;testing=1");
    // For VOLT only statuses 1 and 2 have a meaning. Status 3, which gives LO in a RES frame,
    // leaves the number here.
    row("live VOLT unknown status", liveVolt(7, 0, 0, 3), 6, "volt=7|7|V;acdc=AC;testing=1");
    // In a live RES frame the running byte at 11 works the other way round from a usual flag: 0
    // means testing, 1 means not. Stored RES frames use 1 for testing, so the two polarities must
    // be kept apart.
    const auto liveResRow = [](float v, quint8 over, quint8 running, quint8 status) {
        return FB(FB::Live, 7, 18).f32(6, v).u8(10, over).u8(11, running).u8(12, status)
            .u8(13, 0xEE).u16(14, 0xFFFF).bytes();
    };
    row("live RES, testing when the byte is 0", liveResRow(1.5f, 1, 0, 0), 7,
        "res=1.50|1.5|" + Ohm + ";over=1;testing=1");
    row("live RES, not testing, over only 1", liveResRow(1.5f, 2, 1, 0), 7,
        "res=1.50|1.5|" + Ohm);
    // Only the text is replaced for statuses 1, 2 and 3; the value stays 1.5 in each case, so code
    // that reads the number still gets the measurement.
    row("live RES, status 1", liveResRow(1.5f, 0, 1, 1), 7, "res=----|1.5|" + Ohm);
    row("live RES, status 2", liveResRow(1.5f, 0, 1, 2), 7, "res=OL|1.5|" + Ohm);
    row("live RES, status 3", liveResRow(1.5f, 0, 1, 3), 7, "res=LO|1.5|" + Ohm);
    row("live RES, status 4 keeps the number", liveResRow(1.5f, 0, 1, 4), 7,
        "res=1.50|1.5|" + Ohm);

    // ---- stored ----
    row("stored IR",
        FB(FB::Stored, 0, 34)
            .f32(6, 0.5f).u8(10, 0).i16(11, 500).i16(13, 498).f32(15, 25.0f).u8(19, 1)
            .u8(20, 1).f32(21, 1.23f).f32(25, 2.5f).u8(29, 0xEE).u16(30, 0x0130).bytes(),
        0,
        "lc=0.50|0.5|nA;vset=500|500|V;vout=498|498|V;res=25.0|25|" + GOhm +
            ";resOver=1;dar=1.23|1.23|;pi=2.50|2.5|;irTime=0x0130");
    // timeSet is not named here, so it must keep the value a blank record has, as must testing.
    row("stored Time has no set time",
        FB(FB::Stored, 1, 25)
            .f32(6, 12.5f).u8(10, 1).i16(11, 1000).i16(13, 1003).f32(15, 150.7f).u8(19, 2)
            .u16(20, 0x0203).u8(22, 1).bytes(),
        1,
        "lc=12.5|12.5|uA;vset=1000|1000|V;vout=1003|1003|V;res=150|150|" + TOhm +
            ";testTime=0x0203;resOver=1");
    // Three bytes shorter than the live frame: the two filler bytes at 31 and the testing byte at
    // 33 are absent. What follows moves up by three, for example timeSet from 35 to 32 and the
    // res2 over flag from 39 to 36.
    const auto storedPiDar = [](int mode, float ratio) {
        return FB(FB::Stored, quint8(mode), 39)
            .f32(6, 3.0f).u8(10, 2).i16(11, 2500).i16(13, 2497).f32(15, 5.5f).u8(19, 0)
            .f32(20, 99.99f).u8(24, 1).f32(25, ratio).u16(29, 0x0A00).u8(31, 1)
            .u16(32, 0x0100).u16(34, 0x0A00).u8(36, 1).bytes();
    };
    const QString storedPiDarCommon =
        "lc=3.00|3|mA;vset=2500|2500|V;vout=2497|2497|V;res=5.50|5.5|" + MOhm +
        ";res2=99.9|99.9|" + GOhm +
        ";testTime=0x0A00;resOver=1;timeSet=0x0100;timeSet2=0x0A00;res2Over=1";
    row("stored PI", storedPiDar(2, 2.0f), 2, storedPiDarCommon + ";piValue=2.00|2|");
    row("stored DAR", storedPiDar(3, 1.33f), 3, storedPiDarCommon + ";darValue=1.33|1.33|");
    row("stored COMP",
        FB(FB::Stored, 4, 29)
            .f32(6, 0.25f).u8(10, 1).i16(11, 500).i16(13, 501).i32(15, 100).u8(19, 1)
            .f32(20, 250.0f).u8(24, 1).u8(25, 2).u8(26, 1).bytes(),
        4,
        "lc=0.25|0.25|uA;vset=500|500|V;vout=501|501|V;resComp=100|100|" + GOhm +
            ";res=250|250|" + GOhm + ";result=2;resOver=1;dar=|0|;pi=|0|");
    // The voltage comes first at 6 and the capacitance at 10. Decoding this with the live offsets
    // would take the voltage and filler bytes for a float.
    const auto storedCap = [](quint8 status) {
        return FB(FB::Stored, 5, 17).i16(6, 500).u16(8, 0xFFFF).f32(10, 0.25f)
            .u8(14, status).bytes();
    };
    row("stored CAP puts the voltage first", storedCap(0), 5,
        "cap=0.25|0.25|" + MicroF + ";vset=500|500|V");
    row("stored CAP low", storedCap(1), 5, "cap=LO|0.25|" + MicroF + ";vset=500|500|V;low=1");
    row("stored CAP over", storedCap(2), 5,
        "cap=0.25|0.25|" + MicroF + ";vset=500|500|V;over=1");
    // Without the two filler bytes of the live frame the status follows the sign directly, at 10
    // instead of 12.
    const auto storedVolt = [](qint16 v, quint8 dc, quint8 neg, quint8 status) {
        return FB(FB::Stored, 6, 13).i16(6, v).u8(8, dc).u8(9, neg).u8(10, status).bytes();
    };
    row("stored VOLT is not marked testing", storedVolt(230, 0, 0, 0), 6,
        "volt=230|230|V;acdc=AC");
    row("stored VOLT DC negative", storedVolt(12, 1, 1, 0), 6,
        "volt=-12|-12|V;acdc=DC;negative=1");
    row("stored VOLT overload", storedVolt(12, 1, 1, 2), 6,
        "volt=OL|-12|V;acdc=DC;negative=1;overload=1");
    row("stored VOLT low", storedVolt(1, 1, 0, 1), 6, "volt=LO|1|V;acdc=DC;low=1");
    const auto storedRes = [](quint8 over, quint8 running, quint8 status) {
        return FB(FB::Stored, 7, 15).f32(6, 1.5f).u8(10, over).u8(11, running)
            .u8(12, status).bytes();
    };
    row("stored RES, testing when the byte is 1", storedRes(1, 1, 0), 7,
        "res=1.50|1.5|" + Ohm + ";over=1;testing=1");
    row("stored RES, byte 0 is not testing", storedRes(0, 0, 0), 7, "res=1.50|1.5|" + Ohm);
    // The running byte is 2 in this row and the next two, and testing is not expected: a stored
    // record counts as testing only when the byte is exactly 1.
    row("stored RES, status 1", storedRes(0, 2, 1), 7, "res=----|1.5|" + Ohm);
    row("stored RES, status 2", storedRes(0, 2, 2), 7, "res=OL|1.5|" + Ohm);
    row("stored RES, status 3", storedRes(0, 2, 3), 7, "res=LO|1.5|" + Ohm);
}

// Runs each frame through the same cut-and-decode path, then compares the record with a blank one
// of its class to which the row's changes have been applied. That way an unwanted change to an
// unnamed member fails as surely as a missing one.
void TestFrameDecoding::records()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, mode);
    QFETCH(QString, expected);

    Stream stream;
    // The type is read from the frame itself, so a row need not say which list its record belongs
    // in.
    const bool isLive = frame.at(4) == FB::Live;
    stream.feed(frame);

    QCOMPARE((isLive ? stream.live : stream.stored).size(), 1);
    // Checks the routing: the record must not turn up in the other list as well.
    QCOMPARE((isLive ? stream.stored : stream.live).size(), 0);
    const QSharedPointer<DMMData> got = (isLive ? stream.live : stream.stored).first();
    QVERIFY(got);
    QCOMPARE(int(got->mode), mode);
    const auto blank = blankRecord(mode);
    // Compares the exact dynamic class. A dynamic_cast would also accept a class derived from the
    // expected one.
    QCOMPARE(QByteArray(typeid(*got).name()), QByteArray(typeid(*blank).name()));
    QVERIFY(got->dateTime.isValid());
    // The shared pointer owns the record. A parent object would delete it too, leading to a double
    // deletion.
    QVERIFY(!got->parent());

    QMap<QString, QString> want = fields(*blank);
    // Each item is split at its first '=', so "lc=0.50|0.5|nA" gives key lc and the rest as its
    // value. Nothing is trimmed, because the leading spaces in "  0" are part of the expected
    // text.
    for (const QString &item : expected.split(QLatin1Char(';'))) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString key = item.left(eq);
        // Without this check a misspelt key would simply be added to the map, and the failure
        // would look like a decoding error.
        QVERIFY2(want.contains(key), qPrintable("no member " + key));
        want[key] = item.mid(eq + 1);
    }
    const QMap<QString, QString> have = fields(*got);
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        QVERIFY2(have.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: got '%2', expected '%3'")
                                .arg(it.key(), have.value(it.key()), it.value())));
    }
}

void TestFrameDecoding::floatingReadings_data()
{
    // The reading is a float because that is what the frame carries, and the value a double
    // because that is what the record holds. Rows must stream exactly these types, hence the f
    // suffixes.
    QTest::addColumn<float>("reading");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();

    QTest::newRow("zero: width 3, no decimals") << 0.0f << "  0" << 0.0;
    QTest::newRow("negative zero reads as zero") << -0.0f << "  0" << 0.0;
    QTest::newRow("below 10: two decimals, cut") << 5.678f << "5.67" << 5.67;
    QTest::newRow("9.999 is cut, not rounded") << 9.999f << "9.99" << 9.99;
    QTest::newRow("tiny positive") << 0.001f << "0.00" << 0.0;
    QTest::newRow("tiny negative has no minus sign") << -0.001f << "0.00" << 0.0;
    // Cutting goes toward zero: -0.456 becomes -0.45, not -0.46. The precision follows the signed
    // value, so every negative falls under "below 10" and gets two decimals, as the -500 row
    // shows.
    QTest::newRow("negative keeps two decimals") << -0.456f << "-0.45" << -0.45;
    QTest::newRow("large negative still two decimals") << -500.0f << "-500.00" << -500.0;
    // The float nearest to 0.47 is about 0.4699999988, so cutting to two decimals gives 0.46.
    QTest::newRow("single precision just below 0.47") << 0.47f << "0.46" << 0.46;
    QTest::newRow("10: one decimal") << 10.0f << "10.0" << 10.0;
    QTest::newRow("below 100: one decimal") << 45.67f << "45.6" << 45.6;
    QTest::newRow("99.99 is cut") << 99.99f << "99.9" << 99.9;
    QTest::newRow("100: no decimals, width 3") << 100.0f << "100" << 100.0;
    QTest::newRow("100.5 is cut") << 100.5f << "100" << 100.0;
    QTest::newRow("123.9 is cut") << 123.9f << "123" << 123.0;
    QTest::newRow("width is a minimum") << 1234.0f << "1234" << 1234.0;
    // 2147483520 is 2^31 - 128, the largest float below 2^31.
    QTest::newRow("largest 32-bit range") << 2147483520.0f << "2147483520" << 2147483520.0;
    // Beyond the 32-bit range a reading keeps its true number.
    QTest::newRow("above 32-bit range") << 3e9f << "3000000000" << 3e9;
    // -3e7 itself fits in 32 bits, but keeping two decimals by way of hundredths makes it -3e9,
    // which does not. The row guards against cutting through a 32-bit integer.
    QTest::newRow("below 32-bit range once scaled")
        << -3e7f << "-30000000.00" << -3e7;
    QTest::newRow("largest float") << std::numeric_limits<float>::max()
                                   << QString::number(double(std::numeric_limits<float>::max()),
                                                      'f', 0)
                                   << double(std::numeric_limits<float>::max());
    // Non-finite readings stay non-finite; the value box shows them as "-".
    QTest::newRow("NaN") << fnan << "nan" << nan;
    QTest::newRow("+inf") << finf << "inf" << inf;
    QTest::newRow("-inf") << -finf << "-inf" << -inf;
}

// The readings' texts are put down digit by digit; they must stay exactly what the pattern
// "%1" with the field width and precision gave, over every range a float can take.
void TestFrameDecoding::floatingAsThePatternGaveIt_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("negativeToo");

    // The ranges overlap at their ends, so the changes of precision at 10 and 100 lie inside a
    // range and are crossed by the samples.
    QTest::newRow("around zero") << 0.0 << 0.02 << true;
    QTest::newRow("below 10, two decimals") << 0.0 << 10.0 << true;
    QTest::newRow("10 to 100, one decimal") << 9.99 << 100.0 << false;
    QTest::newRow("100 to 10^6, whole") << 99.9 << 1e6 << false;
    QTest::newRow("large negatives keep two decimals") << 1e6 << 1e14 << true;
    // Contains 2^52 = 4503599627370496, from which on a double has no fractional part, so digits
    // made by scaling and by direct conversion could begin to differ here.
    QTest::newRow("where the exact digits end") << 1e13 << 1e17 << true;
    QTest::newRow("beyond every whole number") << 1e17 << 3e38 << true;
}

void TestFrameDecoding::floatingAsThePatternGaveIt()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, negativeToo);

    // The reference text. The value is cut before it is formatted because 'f' rounds: 9.999 at two
    // decimals would print as 10.00, while cut first it prints as 9.99.
    auto pattern = [](double v) {
        int width = 0;
        int precision = 0;
        ReadingFormat::fieldWidthAndPrecision(v, width, precision);
        return QStringLiteral("%1").arg(ReadingFormat::cut(v, precision), width, 'f', precision);
    };
    QVector<double> values;
    // Evenly on a log scale, each also as the instrument's float and its neighbours.
    const int steps = 4000;
    for (int i = 0; i <= steps; ++i) {
        // The ratio high / low raised to i / steps spaces the points evenly by magnitude: from
        // 1e13 to 1e17 the middle step is 1e15. A range starting at 0 has no such ratio, so it is
        // divided linearly, for instance 0.02 in steps of 0.000005.
        const double v = low > 0 ? low * std::pow(high / low, double(i) / steps) : high * i / steps;
        const float f = float(v);
        // The neighbours catch errors of one unit in the last place. Stepping up aims at 3e38f,
        // the end of the widest range, so the result never becomes infinite.
        values << v << double(f) << double(std::nextafter(f, 0.0f)) << double(std::nextafter(f, 3e38f));
    }
    // 5, 50 and 500 cut to the same whole number 500 at their three precisions.
    for (double exact : {0.0, 0.01, 0.1, 1.0, 5.0, 9.99, 10.0, 50.0, 99.9, 100.0, 500.0,
                         4503599627370495.0, 4503599627370496.0, 45035996273704.95, 45035996273704.96})
        values << exact << std::nextafter(exact, 0.0) << std::nextafter(exact, 1e300);
    // The count is taken before the negatives are appended; a loop bound of values.size() would
    // grow with each append and never end.
    const int count = values.size();
    if (negativeToo) {
        for (int i = 0; i < count; ++i)
            values << -values.at(i);
    }
    // Twice, the second time backwards: texts made lately are reused, and must be the ones
    // of the same reading.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < values.size(); ++i) {
            // The backward pass meets the values in a different order, so a reused text that
            // belongs to another reading or another precision would show.
            const double v = values.at(pass == 0 ? i : values.size() - 1 - i);
            const ValueBox box = ReadingFormat::floating(v, QString());
            QVERIFY2(box.text == pattern(v),
                     qPrintable(QStringLiteral("%1: '%2', the pattern gave '%3'")
                                    .arg(QString::number(v, 'g', 17), box.text, pattern(v))));
        }
    }
    // Whole readings likewise, over and over the same few and across the range.
    for (int pass = 0; pass < 2; ++pass) {
        // The counter is 64 bits wide because the last addition goes beyond 2147483647 and would
        // overflow a 32-bit int. The walk starts exactly at the lowest value and takes about 430
        // samples.
        for (qint64 v = -2147483648LL; v <= 2147483647LL; v += 9999991LL)
            QCOMPARE(ReadingFormat::integer(qint32(v), QString()).text, QString::number(v));
        for (int v = -300; v <= 3000; ++v)
            QCOMPARE(ReadingFormat::integer(v, QString()).text, QString::number(v));
    }
}

void TestFrameDecoding::floatingReadings()
{
    QFETCH(float, reading);
    QFETCH(QString, text);
    QFETCH(double, value);

    Stream stream;
    stream.feed(liveRes(reading));
    QCOMPARE(stream.live.size(), 1);
    // The static cast relies on RES frames coming as DMMDataRES, which records() verifies.
    auto res = stream.live.first().staticCast<DMMDataRES>();

    QCOMPARE(res->res.text, text);
    // NaN compares unequal even to itself, so it needs its own test.
    if (std::isnan(value)) {
        QVERIFY(std::isnan(res->res.value));
    } else {
        // Since -0.0 == 0.0 is true, the sign bit is compared as well; otherwise a value of -0.0
        // for the reading -0.001 would pass. The negations turn whatever signbit returns into
        // plain bools.
        QVERIFY2(res->res.value == value && !std::signbit(res->res.value) == !std::signbit(value),
                 qPrintable(QString::number(res->res.value, 'g', 17)));
    }
    // The stored text remains nan or inf, and only toString() puts "-" in its place. The unit is
    // still shown.
    const QString shown = std::isfinite(value) ? text : QStringLiteral("-");
    QCOMPARE(res->res.toString(), shown + QLatin1Char(' ') + Ohm);
}

void TestFrameDecoding::unitCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("resistance");
    QTest::newRow("0") << 0 << "nA" << MOhm;
    QTest::newRow("1") << 1 << "uA" << GOhm;
    QTest::newRow("2") << 2 << "mA" << TOhm;
    QTest::newRow("3") << 3 << "" << "";
    QTest::newRow("255") << 255 << "" << "";
}

// A COMP frame is used because it carries three unit codes at once: current at 10, limit at 19 and
// resistance at 24. The helpers are then asked directly, so the decoder and ReadingFormat are held
// to the same table.
void TestFrameDecoding::unitCodes()
{
    QFETCH(int, code);
    QFETCH(QString, current);
    QFETCH(QString, resistance);

    Stream stream;
    stream.feed(FB(FB::Live, DMMData::dmCOMP, 32)
                    .u8(10, quint8(code)).u8(19, quint8(code)).u8(24, quint8(code)).bytes());
    QCOMPARE(stream.live.size(), 1);
    auto comp = stream.live.first().staticCast<DMMDataCOMP>();
    QCOMPARE(comp->lc.unit, current);
    QCOMPARE(comp->resComp.unit, resistance);
    QCOMPARE(comp->res.unit, resistance);
    QCOMPARE(ReadingFormat::currentUnit(code), current);
    QCOMPARE(ReadingFormat::resistanceUnit(code), resistance);
}

void TestFrameDecoding::minimumLength_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("length");

    // Indexed by mode, 0 to 7, with the length of the whole frame including header and checksum. A
    // live VOLT frame, mode 6, thus needs 15 bytes and a stored one 13.
    const int live[] = {37, 30, 42, 42, 32, 18, 15, 18};
    const int stored[] = {34, 25, 39, 39, 29, 17, 13, 15};
    for (int mode = 0; mode < 8; ++mode) {
        const QByteArray name = DMMData::modeText(DMMData::DataMode(mode)).toLatin1();
        QTest::newRow(("live " + name).constData()) << int(FB::Live) << mode << live[mode];
        QTest::newRow(("stored " + name).constData()) << int(FB::Stored) << mode << stored[mode];
    }
}

void TestFrameDecoding::minimumLength()
{
    QFETCH(int, type);
    QFETCH(int, mode);
    QFETCH(int, length);

    Stream stream;
    // This must be a reference: a copy would be taken while the list is empty and would never see
    // the records added below.
    const QList<QSharedPointer<DMMData>> &spy = type == FB::Live ? stream.live : stream.stored;
    QCOMPARE(FrameDecoder::minimumLength(type, mode), length);

    // The short frame has a correct length field and checksum, so it is cut out normally and it is
    // the decoder that refuses it. The same frame one byte longer gives a record, and 20 extra
    // bytes do no harm.
    stream.feed(FB(quint8(type), quint8(mode), length - 1).bytes());
    QCOMPARE(spy.size(), 0);
    stream.feed(FB(quint8(type), quint8(mode), length).bytes());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(int(spy.at(0)->mode), mode);
    stream.feed(FB(quint8(type), quint8(mode), length + 20).bytes());
    QCOMPARE(spy.size(), 2);
    // Nothing may wait in the buffer, which shows that the short frame was consumed and not held
    // back for more bytes.
    QCOMPARE(stream.frames.pendingByteCount(), 0);
}

void TestFrameDecoding::unknownModes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");
    // 8 is the first value past the known modes. 0x80 and 0xFF have the top bit set, so a mode
    // byte read as a signed char would turn negative and could slip past a check for the upper
    // bound.
    for (int mode : {8, 9, 0x7F, 0x80, 0xFF}) {
        QTest::newRow(qPrintable(QStringLiteral("live %1").arg(mode))) << int(FB::Live) << mode;
        QTest::newRow(qPrintable(QStringLiteral("stored %1").arg(mode)))
            << int(FB::Stored) << mode;
    }
}

void TestFrameDecoding::unknownModes()
{
    QFETCH(int, type);
    QFETCH(int, mode);

    Stream stream;
    // 64 bytes is more than any known mode needs, at most 42, so the refusal must come from the
    // mode and not from the length.
    stream.feed(FB(quint8(type), quint8(mode), 64).bytes());
    QCOMPARE(stream.live.size() + stream.stored.size(), 0);
    QCOMPARE(FrameDecoder::minimumLength(type, mode), 0);
    // The stream goes on.
    stream.feed(liveRes(1.0f));
    QCOMPARE(stream.live.size(), 1);
}

// The decoder stamps what it is given and keeps nothing between frames.
void TestFrameDecoding::stampAndRecordsOfTheirOwn()
{
    // A fixed time with odd milliseconds makes the comparison exact, and a decoder that read the
    // clock itself or dropped the milliseconds would fail.
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::LocalTime);
    const QByteArray frame = liveRes(1.0f);
    const auto first = FrameDecoder::decode(frame, stamp);
    const auto second = FrameDecoder::decode(frame, stamp.addMSecs(5));
    QVERIFY(first && second);
    QVERIFY(first != second); // identical frames, distinct records
    QCOMPARE(first->dateTime, stamp);
    QCOMPARE(second->dateTime, stamp.addMSecs(5));

    // Types other than live and stored, and frames too short for a mode byte, give nothing.
    QVERIFY(!FrameDecoder::decode(FB(4, DMMData::dmRES, 18).bytes(), stamp));
    // Here decode() is called without the reassembler, so it gets fragments that would never be
    // cut out of a stream. Five bytes end with the type at offset 4, just before the mode.
    QVERIFY(!FrameDecoder::decode(frame.left(5), stamp));
    QVERIFY(!FrameDecoder::decode(QByteArray(), stamp));
    // Four bytes hold only header and length, so there is no type to report and the answer is -1,
    // which no type byte can equal.
    QCOMPARE(FrameDecoder::frameType(frame.left(4)), -1);
    QCOMPARE(FrameDecoder::frameType(frame), int(FB::Live));
}

// Provides a main() with a core application only, so the tests run without a display. The moc file
// has to be included after the class because the class is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestFrameDecoding)
#include "tst_framedecoding.moc"
