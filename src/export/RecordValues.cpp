/*
 * Turns a decoded record into a RecordView in two independent steps. fill() reads the fields of
 * the mode's own struct and turns them into SI numbers and flags, with a null QVariant for what is
 * unknown. If cell texts are wanted, view() then passes the record through a table model of the
 * same mode and kind and reads row 0 back. Those models are built on first use and kept in
 * m_tables, so one instance must not serve two threads at once.
 */
#include "RecordValues.h"

#include "Column.h"
#include "DataModel.h"
#include "DataModelCAP.h"
#include "DataModelCOMP.h"
#include "DataModelDAR.h"
#include "DataModelIR.h"
#include "DataModelPI.h"
#include "DataModelRES.h"
#include "DataModelStoredCAP.h"
#include "DataModelStoredCOMP.h"
#include "DataModelStoredDAR.h"
#include "DataModelStoredIR.h"
#include "DataModelStoredPI.h"
#include "DataModelStoredRES.h"
#include "DataModelStoredTime.h"
#include "DataModelStoredVOLT.h"
#include "DataModelTime.h"
#include "DataModelVOLT.h"

#include <charconv>
#include <cmath>

namespace {

// The caller owns the result. The model is handed the column pointers, so the columns have to
// exist before it and outlive it. A mode outside the list gives nullptr, which view() rules out
// with its range check.
DataModel *createModel(DMMData::DataMode mode, bool stored, const QList<Column *> &columns)
{
    switch (mode) {
    case DMMData::dmIR: return stored ? new DataModelStoredIR(columns) : new DataModelIR(columns);
    case DMMData::dmTime: return stored ? new DataModelStoredTime(columns) : new DataModelTime(columns);
    case DMMData::dmPI: return stored ? new DataModelStoredPI(columns) : new DataModelPI(columns);
    case DMMData::dmDAR: return stored ? new DataModelStoredDAR(columns) : new DataModelDAR(columns);
    case DMMData::dmCOMP: return stored ? new DataModelStoredCOMP(columns) : new DataModelCOMP(columns);
    case DMMData::dmCAP: return stored ? new DataModelStoredCAP(columns) : new DataModelCAP(columns);
    case DMMData::dmVOLT: return stored ? new DataModelStoredVOLT(columns) : new DataModelVOLT(columns);
    case DMMData::dmRES: return stored ? new DataModelStoredRES(columns) : new DataModelRES(columns);
    }
    return nullptr;
}

// Factor from the decoder's unit text to the SI unit; 0 for a unit the instrument did
// not name (an unknown unit byte), which makes the value unknown. Compared a character at
// a time: asked two or three times for every record.
double resistanceFactor(const QString &unit)
{
    // This is the Greek capital omega; the separate ohm sign U+2126 looks the same but would
    // compare unequal and give 0.
    constexpr char16_t Ohm = u'\u03A9';
    if (unit.size() == 1)
        return unit.at(0).unicode() == Ohm ? 1 : 0;
    if (unit.size() != 2 || unit.at(1).unicode() != Ohm)
        return 0;
    switch (unit.at(0).unicode()) {
    case u'M': return 1e6;
    case u'G': return 1e9;
    case u'T': return 1e12;
    default: return 0;
    }
}

// Same scheme as for resistance, but a prefix is required. The micro prefix here is the Latin
// letter u, unlike the Greek mu in the capacitance unit.
double currentFactor(const QString &unit)
{
    if (unit.size() != 2 || unit.at(1).unicode() != u'A')
        return 0;
    switch (unit.at(0).unicode()) {
    case u'n': return 1e-9;
    case u'u': return 1e-6;
    case u'm': return 1e-3;
    default: return 0;
    }
}

// Twelve significant digits drop the binary noise of the scaling (2.72 * 1e9) and keep
// every digit the instrument sends.
QVariant si(double value, double factor, bool unknown = false)
{
    // Factor 0 marks an unknown unit, so it must end here as null; multiplying by it would report
    // a real-looking reading of zero.
    if (unknown || factor == 0 || !std::isfinite(value))
        return QVariant();
    const double scaled = value * factor;
    // A whole number of at most twelve digits is its own twelve-digit rounding (ohms, volts
    // and seconds mostly are).
    if (scaled == std::trunc(scaled) && std::fabs(scaled) < 1e12)
        return scaled;
    // Printed to 12 digits and read back; to_chars rounds as QString::number does, much
    // faster (an export does this for every reading).
    char text[32];
    // Twelve digits with sign, point and exponent take at most 19 characters, so the buffer cannot
    // run out. Nothing terminates the text, hence printed.ptr as the end for from_chars. A reading
    // of 0.5 nA scales to about 5e-10, prints as "5e-10" and is read back from that.
    const auto printed = std::to_chars(text, text + sizeof text, scaled,
                                       std::chars_format::general, 12);
    double rounded = 0;
    std::from_chars(text, printed.ptr, rounded);
    return rounded;
}

// For readings that need no scaling; factor 1 still gives them the rounding and the check for
// non-finite values.
QVariant plain(double value, bool unknown = false)
{
    return si(value, 1, unknown);
}

// Packed first:second timer -> seconds (first part minutes).
QVariant seconds(quint16 time, bool unknown = false)
{
    if (unknown)
        return QVariant();
    // The high byte counts minutes and the low byte seconds: 0x021E is 2 * 60 + 30 = 150. A time
    // of zero gives 0, not null.
    return double((time >> 8) * 60 + (time & 0xFF));
}

// A reading whose text the decoder replaced by a status ("----", "OL", "LO").
bool isStatusText(const QString &text)
{
    // Decided by parsing, so an empty text counts as a status too.
    bool number = false;
    text.trimmed().toDouble(&number);
    return !number;
}

using Pairs = QVector<QPair<QString, QVariant>>;

// The keys are the strings of the key lists themselves: no allocation for them (an export
// adds a dozen per record), and a writer that looks them up finds them by their address.
// In the order of allValueKeys() and allFlagKeys().
enum ValueKey { ResOhm, Res2Ohm, ResCompOhm, LcA, VsetV, VoutV, TestTimeS, TimeSetS, TimeSet2S, Pi, Dar, CapF, VoltV };
// The enumerators of both enums are bare list positions: VoltV is 12 and Dc is 5. A key inserted
// in a list needs its enumerator at the same place, or values are filed under a neighbour's name.
enum FlagKey { Testing, Over, Under, Res2Over, Verdict, Dc };

// The reference stays good because the list is a function-local static, set up once even when
// several export workers get here together.
const QString &valueKey(ValueKey index)
{
    static const QStringList keys = RecordValues::allValueKeys();
    return keys.at(index);
}

const QString &flagKey(FlagKey index)
{
    static const QStringList keys = RecordValues::allFlagKeys();
    return keys.at(index);
}

void add(Pairs &list, const QString &key, const QVariant &value)
{
    list.append(qMakePair(key, value));
}

// Adds only the keys that belong to the record's mode. RecordView::value() and flag() return null
// for an absent key as well, so callers see no difference between a missing key and an unknown
// reading. The casts below rely on record.mode matching the record's real type.
void fill(RecordView &v, DMMData &record, bool stored)
{
    Pairs &values = v.values;
    Pairs &flags = v.flags;
    // Enough for the fullest modes: PI and DAR add nine values, and VOLT adds three flags to the
    // common testing flag.
    values.reserve(9);
    flags.reserve(4);
    add(flags, flagKey(Testing), record.testing);
    switch (record.mode) {
    case DMMData::dmIR: {
        auto &r = static_cast<DMMDataIR &>(record);
        // When the resistance is over range the number becomes null, and the over flag below tells
        // why.
        add(values, valueKey(ResOhm), si(r.res.value, resistanceFactor(r.res.unit), r.resOver));
        add(values, valueKey(LcA), si(r.lc.value, currentFactor(r.lc.unit)));
        // The voltages are only widened to double; they skip the unit factor and the rounding in
        // si().
        add(values, valueKey(VsetV), double(r.vset.value));
        add(values, valueKey(VoutV), double(r.vout.value));
        add(values, valueKey(Dar), plain(r.dar.value));
        add(values, valueKey(Pi), plain(r.pi.value));
        add(values, valueKey(TestTimeS), seconds(r.irTime));
        add(flags, flagKey(Over), r.resOver);
        break;
    }
    case DMMData::dmTime: {
        auto &r = static_cast<DMMDataTime &>(record);
        add(values, valueKey(ResOhm), si(r.res.value, resistanceFactor(r.res.unit), r.resOver));
        add(values, valueKey(TestTimeS), seconds(r.testTime));
        // A stored Time result carries no set time.
        add(values, valueKey(TimeSetS), seconds(r.timeSet, stored));
        add(values, valueKey(LcA), si(r.lc.value, currentFactor(r.lc.unit)));
        add(values, valueKey(VsetV), double(r.vset.value));
        add(values, valueKey(VoutV), double(r.vout.value));
        add(flags, flagKey(Over), r.resOver);
        break;
    }
    case DMMData::dmPI:
    case DMMData::dmDAR: {
        // The two modes share every field but the ratio, which sits in the derived type and is
        // therefore fetched by a second cast.
        auto &r = static_cast<DMMDataPIDAR &>(record);
        add(values, valueKey(ResOhm), si(r.res.value, resistanceFactor(r.res.unit), r.resOver));
        // Each resistance has its own over flag, so one can be null while the other keeps its
        // number.
        add(values, valueKey(Res2Ohm), si(r.res2.value, resistanceFactor(r.res2.unit), r.res2Over));
        if (record.mode == DMMData::dmPI)
            add(values, valueKey(Pi), plain(static_cast<DMMDataPI &>(record).piValue.value));
        else
            add(values, valueKey(Dar), plain(static_cast<DMMDataDAR &>(record).darValue.value));
        add(values, valueKey(TestTimeS), seconds(r.testTime));
        // The table shows no set times for a stored result.
        add(values, valueKey(TimeSetS), seconds(r.timeSet, stored));
        add(values, valueKey(TimeSet2S), seconds(r.timeSet2, stored));
        add(values, valueKey(LcA), si(r.lc.value, currentFactor(r.lc.unit)));
        add(values, valueKey(VsetV), double(r.vset.value));
        add(values, valueKey(VoutV), double(r.vout.value));
        add(flags, flagKey(Over), r.resOver);
        add(flags, flagKey(Res2Over), r.res2Over);
        break;
    }
    case DMMData::dmCOMP: {
        auto &r = static_cast<DMMDataCOMP &>(record);
        add(values, valueKey(ResCompOhm), si(r.resComp.value, resistanceFactor(r.resComp.unit)));
        add(values, valueKey(ResOhm), si(r.res.value, resistanceFactor(r.res.unit), r.resOver));
        add(values, valueKey(LcA), si(r.lc.value, currentFactor(r.lc.unit)));
        add(values, valueKey(VsetV), double(r.vset.value));
        add(values, valueKey(VoutV), double(r.vout.value));
        add(flags, flagKey(Over), r.resOver);
        // 0 means no verdict and gives null, 2 gives "pass", and any other number gives "fail".
        add(flags, flagKey(Verdict), r.result == 0 ? QVariant()
                              : QVariant(r.result == 2 ? QStringLiteral("pass") : QStringLiteral("fail")));
        break;
    }
    case DMMData::dmCAP: {
        auto &r = static_cast<DMMDataCAP &>(record);
        // Only microfarads are known: 4.7 becomes 4.7e-6, and another unit gets factor 0 and so
        // null. The escape takes exactly four hex digits, which leaves the last F as a letter of
        // the unit.
        add(values, valueKey(CapF), si(r.cap.value, r.cap.unit == QStringLiteral("\u03BCF") ? 1e-6 : 0, r.over || r.low));
        add(values, valueKey(VsetV), double(r.vset.value));
        add(flags, flagKey(Over), r.over);
        add(flags, flagKey(Under), r.low);
        break;
    }
    case DMMData::dmVOLT: {
        auto &r = static_cast<DMMDataVOLT &>(record);
        add(values, valueKey(VoltV), plain(r.volt.value, r.low || r.overload));
        add(flags, flagKey(Over), r.overload);
        add(flags, flagKey(Under), r.low);
        // Any text other than "DC" gives false rather than null.
        add(flags, flagKey(Dc), r.acdc == QLatin1String("DC"));
        break;
    }
    case DMMData::dmRES: {
        auto &r = static_cast<DMMDataRES &>(record);
        // This mode reads the status from the text as well as from the flag. "LO" gives a null
        // value with under set, "OL" a null value with over set, and "----" a null value with
        // neither.
        const QString text = r.res.text.trimmed();
        const bool over = r.over || text == QLatin1String("OL");
        const bool under = text == QLatin1String("LO");
        add(values, valueKey(ResOhm), si(r.res.value, resistanceFactor(r.res.unit), over || isStatusText(text)));
        add(flags, flagKey(Over), over);
        add(flags, flagKey(Under), under);
        break;
    }
    }
}

} // namespace

// One mode and kind's column descriptors with the model built on them. It owns both.
struct RecordValues::Table
{
    QList<Column *> columns;
    std::unique_ptr<DataModel> model;

    // A destructor's body runs before the members are destroyed, so the columns go while model is
    // still set unless it was reset earlier; ~RecordValues() does that.
    ~Table() { qDeleteAll(columns); }
};

RecordValues::RecordValues() = default;

RecordValues::~RecordValues()
{
    // Models before their column descriptors.
    for (auto &t : m_tables) {
        // Slots whose mode and kind never came up are still null.
        if (t)
            t->model.reset();
    }
}

RecordValues::Table &RecordValues::table(DMMData::DataMode mode, bool stored)
{
    // Two neighbouring slots for each mode, live then stored: mode number 3 uses 3 * 2 = 6 and 7.
    // The 16 slots therefore cover mode numbers 0 to 7, and a new mode beyond that needs a larger
    // array.
    std::unique_ptr<Table> &slot = m_tables[size_t(int(mode) * 2 + (stored ? 1 : 0))];
    if (!slot) {
        slot = std::make_unique<Table>();
        // Columns before the model, which is constructed from them.
        slot->columns = DataModel::createColumns(mode);
        slot->model.reset(createModel(mode, stored, slot->columns));
    }
    return *slot;
}

RecordView RecordValues::view(const QSharedPointer<DMMData> &record, bool stored)
{
    return view(record, stored, true);
}

RecordView RecordValues::view(const QSharedPointer<DMMData> &record, bool stored, bool withCells)
{
    RecordView v;
    // Guards the casts in fill(), the slot index and the model choice. The caller gets an empty
    // view with no time, values or flags, not an error.
    if (!record || record->mode < DMMData::dmIR || record->mode > DMMData::dmRES)
        return v;
    v.time = record->dateTime;
    v.kind = stored ? QStringLiteral("stored") : QStringLiteral("live");
    v.mode = DMMData::modeText(record->mode);
    // Numbers first: showing a cell turns a non-finite reading into "-" and 0.
    fill(v, *record, stored);
    if (!withCells)
        return v;

    Table &t = table(record->mode, stored);
    // The loop reads row 0, so this record must be the only one in the model.
    t.model->clear();
    t.model->addData(record);
    // Column 0 is the row number, which belongs to the table, not to the record.
    for (int c = 1; c < t.columns.size(); ++c) {
        v.cells.append(qMakePair(t.columns.at(c)->name,
                                 t.model->data(t.model->index(0, c), Qt::DisplayRole).toString()));
    }
    t.model->clear();
    return v;
}

// The order fixes the workbook's columns and has to match ValueKey. Copies of the returned list
// share its strings until one is changed, which is what keeps a key's address the same everywhere.
QStringList RecordValues::allValueKeys()
{
    static const QStringList keys{QStringLiteral("res_ohm"),     QStringLiteral("res2_ohm"),   QStringLiteral("res_comp_ohm"),
            QStringLiteral("lc_a"),        QStringLiteral("vset_v"),     QStringLiteral("vout_v"),
            QStringLiteral("test_time_s"), QStringLiteral("time_set_s"), QStringLiteral("time_set2_s"),
            QStringLiteral("pi"),          QStringLiteral("dar"),        QStringLiteral("cap_f"),
            QStringLiteral("volt_v")};
    return keys;
}

// Bound to FlagKey in the same way. In the workbook these columns follow all the value columns.
QStringList RecordValues::allFlagKeys()
{
    static const QStringList keys{QStringLiteral("testing"), QStringLiteral("over"),
                                  QStringLiteral("under"), QStringLiteral("res2_over"),
                                  QStringLiteral("verdict"), QStringLiteral("dc")};
    return keys;
}
