/*
 * Turns the bytes of a live or stored frame into the record of its mode, driven by constant tables
 * rather than a parser per mode. decode picks a Layout by type and mode, checks the length,
 * creates the matching record class and then, entry by entry, lets read fetch the raw number and
 * apply store it under the field's rule. The record is the only state the entries share, so their
 * order matters: units, signs and status texts change a reading that an earlier entry has written.
 * A new mode needs both layouts and a case in newRecord.
 */
#include "FrameDecoder.h"

#include "FrameReader.h"
#include "ReadingFormat.h"

#include <QLocale>
#include <QtGlobal>

namespace {

// How a field is stored in the frame; all multi-byte fields are big-endian.
enum class Encoding : quint8 { U8, I16, I32, F32, PackedTime };

// Where a field's value goes in the record, with the rule that turns it into the
// member. A unit byte names the unit of the reading before it in the frame.
enum class Field : quint8 {
    LeakageCurrent,        // f32, floating
    LeakageCurrentUnit,    // current unit code
    SetVoltage,            // i16, volts
    OutputVoltage,         // i16, volts
    Resistance,            // f32, floating
    ResistanceUnit,        // resistance unit code
    ResistanceOver,        // = 1
    Testing,               // != 0
    DarValue,              // f32, floating, IR's DAR
    PiValue,               // f32, floating, IR's PI
    IrTime,                // packed time
    TestTime,              // packed time
    TimeSet,               // packed time
    SecondResistance,      // f32, floating
    SecondResistanceUnit,  // resistance unit code
    Ratio,                 // f32, floating: PI or DAR by the record's mode
    TimeSet2,              // packed time
    SecondResistanceOver,  // = 1
    ComparisonLimit,       // i32
    ComparisonLimitUnit,   // resistance unit code
    Verdict,               // copied
    Capacitance,           // f32, floating, microfarads
    CapacitanceVoltage,    // i16, volts
    CapacitanceStatus,     // 1 low ("LO"), 2 over
    Voltage,               // i16, shortest notation, volts
    VoltageKind,           // != 0 DC, else AC
    VoltageNegative,       // != 0; negates a DC reading
    VoltageStatus,         // 1 "LO", 2 "OL"
    LowResistance,         // f32, floating, ohms
    LowResistanceOver,     // = 1
    TestingWhenZero,       // = 0 (live RES)
    TestingWhenOne,        // = 1 (stored RES)
    LowResistanceStatus,   // 1 "----", 2 "OL", 3 "LO"
};

// One table entry. The encoding must suit the field's rule in apply, since read fills either the
// integer or the real half of a RawValue and the other stays 0.
struct FieldAt
{
    int offset;
    Encoding encoding;
    Field field;
};

// minimumLength counts up to the end of the two checksum bytes: live IR's last field starts at 33
// and takes two bytes, so 33 + 2 + 2 = 37. Without those last two, checksum bytes could be read as
// a field.
struct Layout
{
    int minimumLength;
    const FieldAt *fields;
    int fieldCount;
    bool alwaysTesting; // a live voltage reading carries no running flag
};

using E = Encoding;
using F = Field;

// Offsets from the first header byte (4 is the type, 5 the mode), in frame order: a
// unit or status byte is applied after the reading it belongs to.

// ---- live frames (type 2) ----
constexpr FieldAt LiveIR[] = {
    {6, E::F32, F::LeakageCurrent}, {10, E::U8, F::LeakageCurrentUnit},
    {11, E::I16, F::SetVoltage}, {13, E::I16, F::OutputVoltage},
    {15, E::F32, F::Resistance}, {19, E::U8, F::ResistanceUnit},
    {22, E::U8, F::Testing}, {23, E::U8, F::ResistanceOver}, {24, E::F32, F::DarValue},
    {28, E::F32, F::PiValue}, {33, E::PackedTime, F::IrTime},
};
constexpr FieldAt LiveTime[] = {
    {6, E::F32, F::LeakageCurrent}, {10, E::U8, F::LeakageCurrentUnit},
    {11, E::I16, F::SetVoltage}, {13, E::I16, F::OutputVoltage},
    {15, E::F32, F::Resistance}, {19, E::U8, F::ResistanceUnit},
    {20, E::PackedTime, F::TestTime}, {24, E::U8, F::Testing}, {25, E::U8, F::ResistanceOver},
    {26, E::PackedTime, F::TimeSet},
};
// Used for both PI and DAR, with two unread bytes (31 and 32) before the running flag.
constexpr FieldAt LivePIDAR[] = {
    {6, E::F32, F::LeakageCurrent}, {10, E::U8, F::LeakageCurrentUnit},
    {11, E::I16, F::SetVoltage}, {13, E::I16, F::OutputVoltage},
    {15, E::F32, F::Resistance}, {19, E::U8, F::ResistanceUnit},
    {20, E::F32, F::SecondResistance}, {24, E::U8, F::SecondResistanceUnit},
    {25, E::F32, F::Ratio}, {29, E::PackedTime, F::TestTime}, {33, E::U8, F::Testing},
    {34, E::U8, F::ResistanceOver}, {35, E::PackedTime, F::TimeSet},
    {37, E::PackedTime, F::TimeSet2}, {39, E::U8, F::SecondResistanceOver},
};
// The limit comes before the resistance here, so the resistance and its unit sit at 20 and 24
// instead of 15 and 19.
constexpr FieldAt LiveCOMP[] = {
    {6, E::F32, F::LeakageCurrent}, {10, E::U8, F::LeakageCurrentUnit},
    {11, E::I16, F::SetVoltage}, {13, E::I16, F::OutputVoltage},
    {15, E::I32, F::ComparisonLimit}, {19, E::U8, F::ComparisonLimitUnit},
    {20, E::F32, F::Resistance}, {24, E::U8, F::ResistanceUnit}, {25, E::U8, F::Verdict},
    {28, E::U8, F::Testing}, {29, E::U8, F::ResistanceOver},
};
constexpr FieldAt LiveCAP[] = {
    {6, E::F32, F::Capacitance}, {10, E::I16, F::CapacitanceVoltage},
    {14, E::U8, F::Testing}, {15, E::U8, F::CapacitanceStatus},
};
// The kind at 8 has to be applied before the sign at 9, which looks at it, and the status at 12
// last, since it replaces the signed text.
constexpr FieldAt LiveVOLT[] = {
    {6, E::I16, F::Voltage}, {8, E::U8, F::VoltageKind}, {9, E::U8, F::VoltageNegative},
    {12, E::U8, F::VoltageStatus},
};
constexpr FieldAt LiveRES[] = {
    {6, E::F32, F::LowResistance}, {10, E::U8, F::LowResistanceOver},
    {11, E::U8, F::TestingWhenZero}, {12, E::U8, F::LowResistanceStatus},
};

// ---- stored frames (type 3): no running flag except in RES, no ignored words ----
constexpr FieldAt StoredIR[] = {
    {6, E::F32, F::LeakageCurrent}, {10, E::U8, F::LeakageCurrentUnit},
    {11, E::I16, F::SetVoltage}, {13, E::I16, F::OutputVoltage},
    {15, E::F32, F::Resistance}, {19, E::U8, F::ResistanceUnit},
    {20, E::U8, F::ResistanceOver}, {21, E::F32, F::DarValue}, {25, E::F32, F::PiValue},
    {30, E::PackedTime, F::IrTime},
};
constexpr FieldAt StoredTime[] = {
    // A stored Time result carries no set time.
    {6, E::F32, F::LeakageCurrent}, {10, E::U8, F::LeakageCurrentUnit},
    {11, E::I16, F::SetVoltage}, {13, E::I16, F::OutputVoltage},
    {15, E::F32, F::Resistance}, {19, E::U8, F::ResistanceUnit},
    {20, E::PackedTime, F::TestTime}, {22, E::U8, F::ResistanceOver},
};
// Up to byte 30 this matches the live layout; without the running flag and the two bytes before
// it, the later fields move down by three, such as the second over flag from 39 to 36.
constexpr FieldAt StoredPIDAR[] = {
    {6, E::F32, F::LeakageCurrent}, {10, E::U8, F::LeakageCurrentUnit},
    {11, E::I16, F::SetVoltage}, {13, E::I16, F::OutputVoltage},
    {15, E::F32, F::Resistance}, {19, E::U8, F::ResistanceUnit},
    {20, E::F32, F::SecondResistance}, {24, E::U8, F::SecondResistanceUnit},
    {25, E::F32, F::Ratio}, {29, E::PackedTime, F::TestTime}, {31, E::U8, F::ResistanceOver},
    {32, E::PackedTime, F::TimeSet}, {34, E::PackedTime, F::TimeSet2},
    {36, E::U8, F::SecondResistanceOver},
};
constexpr FieldAt StoredCOMP[] = {
    {6, E::F32, F::LeakageCurrent}, {10, E::U8, F::LeakageCurrentUnit},
    {11, E::I16, F::SetVoltage}, {13, E::I16, F::OutputVoltage},
    {15, E::I32, F::ComparisonLimit}, {19, E::U8, F::ComparisonLimitUnit},
    {20, E::F32, F::Resistance}, {24, E::U8, F::ResistanceUnit}, {25, E::U8, F::Verdict},
    {26, E::U8, F::ResistanceOver},
};
constexpr FieldAt StoredCAP[] = {
    // The voltage comes first here; bytes 8 and 9 are unused.
    {6, E::I16, F::CapacitanceVoltage}, {10, E::F32, F::Capacitance},
    {14, E::U8, F::CapacitanceStatus},
};
constexpr FieldAt StoredVOLT[] = {
    {6, E::I16, F::Voltage}, {8, E::U8, F::VoltageKind}, {9, E::U8, F::VoltageNegative},
    {10, E::U8, F::VoltageStatus},
};
// Byte 11 has the opposite sense to live RES: 1 means testing here, 0 means testing there.
constexpr FieldAt StoredRES[] = {
    {6, E::F32, F::LowResistance}, {10, E::U8, F::LowResistanceOver},
    {11, E::U8, F::TestingWhenOne}, {12, E::U8, F::LowResistanceStatus},
};

// N is deduced from the array, so fieldCount cannot disagree with the table it describes.
template <int N>
constexpr Layout layout(int minimumLength, const FieldAt (&fields)[N], bool alwaysTesting = false)
{
    return Layout{minimumLength, fields, N, alwaysTesting};
}

// By DataMode; the minimum lengths include bytes the layouts leave unused.
constexpr Layout LiveLayouts[] = {
    layout(37, LiveIR),   layout(30, LiveTime), layout(42, LivePIDAR),
    layout(42, LivePIDAR), layout(32, LiveCOMP), layout(18, LiveCAP),
    layout(15, LiveVOLT, true), layout(18, LiveRES),
};
// Indexed by the same mode numbers as LiveLayouts, so both arrays must keep the order of
// DMMData::DataMode; the assertions below check only the counts.
constexpr Layout StoredLayouts[] = {
    layout(34, StoredIR),   layout(25, StoredTime), layout(39, StoredPIDAR),
    layout(39, StoredPIDAR), layout(29, StoredCOMP), layout(17, StoredCAP),
    layout(13, StoredVOLT), layout(15, StoredRES),
};
constexpr int ModeCount = int(sizeof LiveLayouts / sizeof LiveLayouts[0]);
static_assert(ModeCount == DMMData::dmRES + 1, "one live layout per mode");
static_assert(sizeof StoredLayouts == sizeof LiveLayouts, "one stored layout per mode");

const Layout *layoutFor(int type, int mode)
{
    // Checked before indexing, because minimumLength passes on whatever mode its caller gives and
    // a frame's mode byte can be as high as 255.
    if (mode < 0 || mode >= ModeCount)
        return nullptr;
    if (type == FrameDecoder::LiveFrame)
        return &LiveLayouts[mode];
    if (type == FrameDecoder::StoredFrame)
        return &StoredLayouts[mode];
    return nullptr;
}

// A field as read from the frame, before its rule applies.
struct RawValue
{
    qint64 integer = 0;
    double real = 0;
};

RawValue read(const FrameReader &in, const FieldAt &f)
{
    RawValue v;
    switch (f.encoding) {
    case Encoding::U8: v.integer = in.u8(f.offset); break;
    case Encoding::I16: v.integer = in.i16(f.offset); break;
    case Encoding::I32: v.integer = in.i32(f.offset); break;
    case Encoding::F32: v.real = double(in.f32(f.offset)); break;
    case Encoding::PackedTime: v.integer = in.packedTime(f.offset); break;
    }
    return v;
}

// Each mode must create the class whose members its two layouts name, as apply casts to that class
// with no check beyond a debug assertion.
QSharedPointer<DMMData> newRecord(int mode)
{
    switch (mode) {
    case DMMData::dmIR: return QSharedPointer<DMMDataIR>::create();
    case DMMData::dmTime: return QSharedPointer<DMMDataTime>::create();
    case DMMData::dmPI: return QSharedPointer<DMMDataPI>::create();
    case DMMData::dmDAR: return QSharedPointer<DMMDataDAR>::create();
    case DMMData::dmCOMP: return QSharedPointer<DMMDataCOMP>::create();
    case DMMData::dmCAP: return QSharedPointer<DMMDataCAP>::create();
    case DMMData::dmVOLT: return QSharedPointer<DMMDataVOLT>::create();
    case DMMData::dmRES: return QSharedPointer<DMMDataRES>::create();
    }
    // decode uses the result without a null check, so every mode with a layout needs a case above.
    return {};
}

// The tables only name fields of the record class their mode creates.
template <class Record>
Record &as(DMMData &r)
{
    // Base classes pass too: a Time record is written through DMMDataIR for its leakage current
    // and through DMMDataTime for its test time.
    Q_ASSERT(dynamic_cast<Record *>(&r));
    return static_cast<Record &>(r);
}

QString volts()
{
    return QStringLiteral("V");
}

// Stores one raw value in the record. A reading's entry replaces the whole box, number, text and
// unit, so the entries that adjust a box only work after it; a unit applied first would be
// overwritten.
void apply(DMMData &r, Field field, const RawValue &v)
{
    const auto code = int(v.integer);
    switch (field) {
    case Field::LeakageCurrent:
        as<DMMDataIR>(r).lc = ReadingFormat::floating(v.real, QString());
        break;
    case Field::LeakageCurrentUnit:
        as<DMMDataIR>(r).lc.unit = ReadingFormat::currentUnit(code);
        break;
    case Field::SetVoltage:
        as<DMMDataIR>(r).vset = ReadingFormat::integer(qint32(v.integer), volts());
        break;
    case Field::OutputVoltage:
        as<DMMDataIR>(r).vout = ReadingFormat::integer(qint32(v.integer), volts());
        break;
    case Field::Resistance:
        as<DMMDataIR>(r).res = ReadingFormat::floating(v.real, QString());
        break;
    case Field::ResistanceUnit:
        as<DMMDataIR>(r).res.unit = ReadingFormat::resistanceUnit(code);
        break;
    // Exactly 1 sets the flag; other non-zero values do not, unlike the running flag below.
    case Field::ResistanceOver: as<DMMDataIR>(r).resOver = v.integer == 1; break;
    case Field::Testing: r.testing = v.integer != 0; break;
    case Field::DarValue:
        as<DMMDataIR>(r).dar = ReadingFormat::floating(v.real, QString());
        break;
    case Field::PiValue:
        as<DMMDataIR>(r).pi = ReadingFormat::floating(v.real, QString());
        break;
    case Field::IrTime: as<DMMDataIR>(r).irTime = quint16(v.integer); break;
    case Field::TestTime: as<DMMDataTime>(r).testTime = quint16(v.integer); break;
    case Field::TimeSet: as<DMMDataTime>(r).timeSet = quint16(v.integer); break;
    case Field::SecondResistance:
        as<DMMDataPIDAR>(r).res2 = ReadingFormat::floating(v.real, QString());
        break;
    case Field::SecondResistanceUnit:
        as<DMMDataPIDAR>(r).res2.unit = ReadingFormat::resistanceUnit(code);
        break;
    case Field::Ratio:
        // PI and DAR share their layouts, so the mode that decode sets before its loop is what
        // chooses the member.
        if (r.mode == DMMData::dmPI)
            as<DMMDataPI>(r).piValue = ReadingFormat::floating(v.real, QString());
        else
            as<DMMDataDAR>(r).darValue = ReadingFormat::floating(v.real, QString());
        break;
    case Field::TimeSet2: as<DMMDataPIDAR>(r).timeSet2 = quint16(v.integer); break;
    case Field::SecondResistanceOver: as<DMMDataPIDAR>(r).res2Over = v.integer == 1; break;
    case Field::ComparisonLimit:
        as<DMMDataCOMP>(r).resComp = ReadingFormat::integer(qint32(v.integer), QString());
        break;
    case Field::ComparisonLimitUnit:
        as<DMMDataCOMP>(r).resComp.unit = ReadingFormat::resistanceUnit(code);
        break;
    case Field::Verdict: as<DMMDataCOMP>(r).result = quint8(v.integer); break;
    case Field::Capacitance:
        as<DMMDataCAP>(r).cap = ReadingFormat::floating(v.real, QStringLiteral("\u03BCF"));
        break;
    case Field::CapacitanceVoltage:
        as<DMMDataCAP>(r).vset = ReadingFormat::integer(qint32(v.integer), volts());
        break;
    case Field::CapacitanceStatus: {
        // A status of 1 sets low, 2 sets over and any other value clears both; only low changes
        // the shown text.
        auto &cap = as<DMMDataCAP>(r);
        cap.over = v.integer == 2;
        cap.low = v.integer == 1;
        if (cap.low)
            cap.cap.text = QStringLiteral("LO"); // the number stays for the chart
        break;
    }
    case Field::Voltage: {
        // A whole number, shown as it is rather than cut like the floating readings.
        const auto volt = double(v.integer);
        // A raw 230 becomes the text "230" and the number 230.0; the sign and status entries then
        // edit this box.
        as<DMMDataVOLT>(r).volt =
            ValueBox{QString::number(volt, 'g', QLocale::FloatingPointShortest), volt, volts()};
        break;
    }
    case Field::VoltageKind:
        as<DMMDataVOLT>(r).acdc = v.integer != 0 ? QStringLiteral("DC") : QStringLiteral("AC");
        break;
    case Field::VoltageNegative: {
        // Only a DC reading carries its sign in this flag.
        auto &volt = as<DMMDataVOLT>(r);
        volt.negative = v.integer != 0;
        // A raw 12 with the kind DC and the flag set becomes -12 and "-12"; for AC the flag is
        // still recorded but the reading stays as it was.
        if (volt.negative && volt.acdc == QLatin1String("DC")) {
            volt.volt.value = -volt.volt.value;
            volt.volt.text.prepend(QLatin1Char('-'));
        }
        break;
    }
    case Field::VoltageStatus: {
        auto &volt = as<DMMDataVOLT>(r);
        volt.low = v.integer == 1;
        volt.overload = v.integer == 2;
        // The text set here replaces the digits and any minus sign, while volt.value keeps the
        // signed number.
        if (volt.low)
            volt.volt.text = QStringLiteral("LO");
        else if (volt.overload)
            volt.volt.text = QStringLiteral("OL");
        break;
    }
    case Field::LowResistance:
        as<DMMDataRES>(r).res = ReadingFormat::floating(v.real, QStringLiteral("\u03A9"));
        break;
    case Field::LowResistanceOver: as<DMMDataRES>(r).over = v.integer == 1; break;
    case Field::TestingWhenZero: r.testing = v.integer == 0; break;
    case Field::TestingWhenOne: r.testing = v.integer == 1; break;
    case Field::LowResistanceStatus: {
        // Changes only the text; the number and the ohm unit from the LowResistance entry remain,
        // and the separate over flag is untouched.
        QString &text = as<DMMDataRES>(r).res.text;
        switch (v.integer) {
        case 1: text = QStringLiteral("----"); break;
        case 2: text = QStringLiteral("OL"); break;
        case 3: text = QStringLiteral("LO"); break;
        // A status of 0 or above 3 keeps the formatted number.
        default: break;
        }
        break;
    }
    }
}

} // namespace

int FrameDecoder::frameType(const QByteArray &frame)
{
    // The cast matters where char is signed: a byte of 0xFF would otherwise read as -1, the answer
    // for a frame that is too short.
    return frame.size() > TypeOffset ? uchar(frame.at(TypeOffset)) : -1;
}

// Read from the same tables decode checks against, so a frame of at least this length passes
// decode's length test.
int FrameDecoder::minimumLength(int type, int mode)
{
    const Layout *l = layoutFor(type, mode);
    return l ? l->minimumLength : 0;
}

// Expects a frame whose header and checksum have already been verified; neither is looked at here.
QSharedPointer<DMMData> FrameDecoder::decode(const QByteArray &frame, const QDateTime &received)
{
    // Six bytes are the least that hold the mode at offset 5; at() must not go past the end.
    if (frame.size() <= ModeOffset)
        return {};
    const int mode = uchar(frame.at(ModeOffset));
    const Layout *l = layoutFor(frameType(frame), mode);
    // Only a minimum: a longer frame is accepted and its extra bytes are ignored.
    if (!l || frame.size() < l->minimumLength)
        return {};

    QSharedPointer<DMMData> record = newRecord(mode);
    record->dateTime = received;
    // The mode must be set before the loop for the ratio entry. testing starts from the layout,
    // true only for live voltage, and a frame with a running flag overwrites it in the loop.
    record->mode = DMMData::DataMode(mode);
    record->testing = l->alwaysTesting;
    const FrameReader in(frame);
    for (int i = 0; i < l->fieldCount; ++i)
        apply(*record, l->fields[i].field, read(in, l->fields[i]));
    return record;
}
