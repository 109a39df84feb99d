/*
 * Holds one constant table per mode that says how a record becomes cell texts, column headings and
 * a number to plot. of() picks the table, holds() confirms that a record has the class the table
 * was written for, and only then may the cell functions cast it; mainBox() and plotValue() make
 * that check themselves. Titles are kept untranslated in the tables and translated when
 * createColumns() runs. The tables are namespace-scope objects set up at program start, so static
 * initializers in other files cannot count on them being ready.
 */
#include "ModeColumns.h"

#include <QCoreApplication>

#include <cmath>
#include <typeinfo>
#include <limits>

namespace {

// An unchecked cast: the record must already have passed holds() of the table whose function uses
// it, since a record of another class would be undefined behaviour.
template<class T>
T &as(DMMData &record)
{
    return static_cast<T &>(record);
}

template<class T>
bool isA(const DMMData *record)
{
    // dynamic_cast: a row holding a record of another class must not be misread.
    return dynamic_cast<const T *>(record) != nullptr;
}

// Puts '>' into the box's text when the reading is over range. The box is not const because
// showing it can change it, which plotValue() has to allow for.
QString valueText(ValueBox &box, bool over = false)
{
    return over ? box.toString(QLatin1Char('>')) : box.toString();
}

QString intText(const ValueBoxInt &box)
{
    return box.toString();
}

QString timeText(quint16 time)
{
    return TimeBox::convertString(time);
}

// Only 0 and 2 have their own text; 1 and everything from 3 up read as FAIL.
QString resultText(quint8 result)
{
    switch (result) {
    case 0: return QString();
    case 2: return QStringLiteral("PASS");
    default: return QStringLiteral("FAIL");
    }
}

using E = ModeColumns::Entry;

// The three columns every mode starts with; the stored records carry no date and time.
std::vector<E> withShared(std::initializer_list<E> own)
{
    // Entry order is column order, so a mode's own columns start at index 3 and the main column
    // numbers below count from "No." as 0. These three have no cell function, so test for null
    // before calling one. The last flag marks cells whose value a stored record does not carry.
    std::vector<E> entries = {
        {QT_TRANSLATE_NOOP("TemplateWindow", "No."), nullptr, nullptr, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "Date/Time"), nullptr, nullptr, true},
        {QT_TRANSLATE_NOOP("TemplateWindow", "Mode"), nullptr, nullptr, false},
    };
    entries.insert(entries.end(), own);
    return entries;
}

// PI and DAR: the same columns, only the result box differs.
template<class T, ValueBox T::*Result>
std::vector<E> ratioColumns(const char *resultTitle)
{
    // RES1 lands in column 3, RES2 in 4 and the result box in 5, the main column kPI and kDAR
    // pass. Result is a template argument, so the lambda can use it without a capture. resultTitle
    // must be marked with QT_TRANSLATE_NOOP by the caller, because the translation tools cannot
    // read a literal through a variable.
    return withShared({
        {QT_TRANSLATE_NOOP("TemplateWindow", "RES1"), nullptr, [](DMMData &d) { auto &r = as<T>(d); return valueText(r.res, r.resOver); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "RES2"), nullptr, [](DMMData &d) { auto &r = as<T>(d); return valueText(r.res2, r.res2Over); }, false},
        // The result box, not the `pi`/`dar` inherited from the IR level.
        {resultTitle, nullptr, [](DMMData &d) { return valueText(as<T>(d).*Result); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "Time"), nullptr, [](DMMData &d) { return timeText(as<T>(d).testTime); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set1"), nullptr, [](DMMData &d) { return timeText(as<T>(d).timeSet); }, true},
        {QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set2"), nullptr, [](DMMData &d) { return timeText(as<T>(d).timeSet2); }, true},
        {QT_TRANSLATE_NOOP("TemplateWindow", "LC"), nullptr, [](DMMData &d) { return valueText(as<T>(d).lc); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr, [](DMMData &d) { return intText(as<T>(d).vset); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "V-Out"), nullptr, [](DMMData &d) { return intText(as<T>(d).vout); }, false},
    });
}

// RES is the first own column, hence main column 3, and the main box is the same res that column
// shows. The closing true makes plotValue() scale the number by its unit.
const ModeColumns kIR(
    DMMData::dmIR,
    withShared({
        {QT_TRANSLATE_NOOP("TemplateWindow", "RES"), nullptr, [](DMMData &d) { auto &r = as<DMMDataIR>(d); return valueText(r.res, r.resOver); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "LC"), nullptr, [](DMMData &d) { return valueText(as<DMMDataIR>(d).lc); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr, [](DMMData &d) { return intText(as<DMMDataIR>(d).vset); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "V-Out"), nullptr, [](DMMData &d) { return intText(as<DMMDataIR>(d).vout); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "DAR"), nullptr, [](DMMData &d) { return valueText(as<DMMDataIR>(d).dar); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "PI"), nullptr, [](DMMData &d) { return valueText(as<DMMDataIR>(d).pi); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "Time"), nullptr, [](DMMData &d) { return timeText(as<DMMDataIR>(d).irTime); }, false},
    }),
    3, isA<DMMDataIR>, [](DMMData &d) -> ValueBox & { return as<DMMDataIR>(d).res; }, true);

// Only Time-Set, beside the shared date, is flagged as absent from stored records; the measured
// Time stays visible there.
const ModeColumns kTime(
    DMMData::dmTime,
    withShared({
        {QT_TRANSLATE_NOOP("TemplateWindow", "RES"), nullptr, [](DMMData &d) { auto &r = as<DMMDataTime>(d); return valueText(r.res, r.resOver); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "Time"), nullptr, [](DMMData &d) { return timeText(as<DMMDataTime>(d).testTime); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "Time-Set"), nullptr, [](DMMData &d) { return timeText(as<DMMDataTime>(d).timeSet); }, true},
        {QT_TRANSLATE_NOOP("TemplateWindow", "LC"), nullptr, [](DMMData &d) { return valueText(as<DMMDataTime>(d).lc); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr, [](DMMData &d) { return intText(as<DMMDataTime>(d).vset); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "V-Out"), nullptr, [](DMMData &d) { return intText(as<DMMDataTime>(d).vout); }, false},
    }),
    3, isA<DMMDataTime>, [](DMMData &d) -> ValueBox & { return as<DMMDataTime>(d).res; }, true);

// The main box must be piValue, the box column 5 shows, or the plot and the table would disagree.
// The closing false plots its number without looking at a unit.
const ModeColumns kPI(DMMData::dmPI, ratioColumns<DMMDataPI, &DMMDataPI::piValue>(QT_TRANSLATE_NOOP("TemplateWindow", "PI")), 5,
                      isA<DMMDataPI>,
                      [](DMMData &d) -> ValueBox & { return as<DMMDataPI>(d).piValue; }, false);

// Laid out as kPI, with darValue as both the result column and the main box.
const ModeColumns kDAR(DMMData::dmDAR, ratioColumns<DMMDataDAR, &DMMDataDAR::darValue>(QT_TRANSLATE_NOOP("TemplateWindow", "DAR")),
                       5, isA<DMMDataDAR>,
                       [](DMMData &d) -> ValueBox & { return as<DMMDataDAR>(d).darValue; }, false);

// RES-COMP takes column 3 and pushes RES to 4, so the main column is 4 here. Inserting a column
// ahead of RES means raising that number too.
const ModeColumns kCOMP(
    DMMData::dmCOMP,
    withShared({
        {QT_TRANSLATE_NOOP("TemplateWindow", "RES-COMP"), nullptr, [](DMMData &d) { return intText(as<DMMDataCOMP>(d).resComp); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "RES"), nullptr, [](DMMData &d) { auto &r = as<DMMDataCOMP>(d); return valueText(r.res, r.resOver); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "Result"), nullptr, [](DMMData &d) { return resultText(as<DMMDataCOMP>(d).result); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "LC"), nullptr, [](DMMData &d) { return valueText(as<DMMDataCOMP>(d).lc); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr, [](DMMData &d) { return intText(as<DMMDataCOMP>(d).vset); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "V-Out"), nullptr, [](DMMData &d) { return intText(as<DMMDataCOMP>(d).vout); }, false},
    }),
    4, isA<DMMDataCOMP>, [](DMMData &d) -> ValueBox & { return as<DMMDataCOMP>(d).res; }, true);

// The main box is the bare cap: whoever reads it through mainBox() does not get the over flag,
// which only the cell function applies.
const ModeColumns kCAP(
    DMMData::dmCAP,
    withShared({
        // The panel shows the same box without the over-range sign.
        {QT_TRANSLATE_NOOP("TemplateWindow", "CAP"), nullptr, [](DMMData &d) { auto &r = as<DMMDataCAP>(d); return valueText(r.cap, r.over); }, false},
        {QT_TRANSLATE_NOOP("TemplateWindow", "V-Set"), nullptr, [](DMMData &d) { return intText(as<DMMDataCAP>(d).vset); }, false},
    }),
    3, isA<DMMDataCAP>, [](DMMData &d) -> ValueBox & { return as<DMMDataCAP>(d).cap; }, false);

// The acdc cell returns the record's own text, with no box to format.
const ModeColumns kVOLT(
    DMMData::dmVOLT,
    withShared({
        {QT_TRANSLATE_NOOP("TemplateWindow", "VOLT"), nullptr, [](DMMData &d) { return valueText(as<DMMDataVOLT>(d).volt); }, false},
        // Shown as "ACDC" untranslated, but known to exporters by its long name.
        {QT_TRANSLATE_NOOP("TemplateWindow", "ACDC"), "AC/DC", [](DMMData &d) { return as<DMMDataVOLT>(d).acdc; }, false},
    }),
    3, isA<DMMDataVOLT>, [](DMMData &d) -> ValueBox & { return as<DMMDataVOLT>(d).volt; }, false);

// The over-range flag is called over in this record and in the dmCAP one, but resOver in the other
// resistance records.
const ModeColumns kRES(
    DMMData::dmRES,
    withShared({
        {QT_TRANSLATE_NOOP("TemplateWindow", "RES"), nullptr, [](DMMData &d) { auto &r = as<DMMDataRES>(d); return valueText(r.res, r.over); }, false},
    }),
    3, isA<DMMDataRES>, [](DMMData &d) -> ValueBox & { return as<DMMDataRES>(d).res; }, false);

} // namespace

// mainColumn is an index over all entries, shared ones included, and mainBox must return the box
// that column shows. Nothing here checks that the two agree.
ModeColumns::ModeColumns(DMMData::DataMode mode, std::vector<Entry> entries, int mainColumn,
                         Holds holds, MainBox mainBox, bool inMegohms)
    : m_mode(mode)
    , m_entries(std::move(entries))
    , m_mainColumn(mainColumn)
    , m_holds(holds)
    , m_mainBox(mainBox)
    , m_inMegohms(inMegohms)
{
}

// The pointer refers to a constant table that lives as long as the program, so it is never
// deleted. There is no default case, which lets compiler warnings point out an enumerator without
// a table; a value outside the enum ends at null, and callers have to expect that.
const ModeColumns *ModeColumns::of(DMMData::DataMode mode)
{
    switch (mode) {
    case DMMData::dmIR: return &kIR;
    case DMMData::dmTime: return &kTime;
    case DMMData::dmPI: return &kPI;
    case DMMData::dmDAR: return &kDAR;
    case DMMData::dmCOMP: return &kCOMP;
    case DMMData::dmCAP: return &kCAP;
    case DMMData::dmVOLT: return &kVOLT;
    case DMMData::dmRES: return &kRES;
    }
    return nullptr;
}

// Gives the factor that turns a number in this unit into megohms: 2.5 with unit "G" becomes 2500,
// with "T" 2500000. The first letter found in the order M, G, T decides, in either case, and a
// unit with none of them leaves the number as it is.
double ModeColumns::unitToMegohms(const QString &unit)
{
    if (unit.contains(QLatin1Char('M'), Qt::CaseInsensitive))
        return 1.0;
    if (unit.contains(QLatin1Char('G'), Qt::CaseInsensitive))
        return 1000.0;
    if (unit.contains(QLatin1Char('T'), Qt::CaseInsensitive))
        return 1000000.0;
    return 1.0;
}

bool ModeColumns::holds(const DMMData *record) const
{
    // typeid below dereferences the pointer, so null has to be turned away first.
    if (!record)
        return false;
    // Asked for every cell: a class that passed the cast once is known by its type alone.
    const std::type_info *type = &typeid(*record);
    // Relaxed order is enough: the pointer is only compared, and no other data is published with
    // it. If threads overwrite each other's value, the cost is one more cast.
    if (m_heldType.load(std::memory_order_relaxed) == type)
        return true;
    // A class that fails is not remembered, so it goes through the cast each time it is asked
    // about.
    if (!m_holds(record))
        return false;
    m_heldType.store(type, std::memory_order_relaxed);
    return true;
}

// Null means the record belongs to another mode's class. Otherwise the pointer leads into the
// record itself and is good only while the record lives.
ValueBox *ModeColumns::mainBox(DMMData &record) const
{
    return holds(&record) ? &m_mainBox(record) : nullptr;
}

// NaN stands for "no number" and covers a record of the wrong class, a value that is not finite,
// and a repaired box. A 0 with any text other than "-" is a real reading and stays 0.
double ModeColumns::plotValue(DMMData &record) const
{
    const ValueBox *box = mainBox(record);
    if (!box)
        return std::numeric_limits<double>::quiet_NaN();
    // A box that was shown before it got here has been repaired to 0 and "-": still no number.
    if (!std::isfinite(box->value) || (box->value == 0.0 && box->text == QLatin1String("-")))
        return std::numeric_limits<double>::quiet_NaN();
    // Scaling puts readings taken in different units on one axis: in kIR, 500 with unit "M" gives
    // 500 and 2 with unit "G" gives 2000.
    return m_inMegohms ? box->value * unitToMegohms(box->unit) : box->value;
}

// Each call allocates new descriptors with titles in the language active at that moment, so a
// language change needs a fresh list.
QList<Column *> ModeColumns::createColumns() const
{
    QList<Column *> list;
    for (const Entry &entry : m_entries) {
        // The context has to match the one in QT_TRANSLATE_NOOP, or the lookup falls back to the
        // English title. The second text is never translated, so it can identify a column in any
        // language: "LC" keeps its title as name, while "ACDC" gets "AC/DC".
        list.append(new Column{QCoreApplication::translate("TemplateWindow", entry.title),
                               QString::fromUtf8(entry.name ? entry.name : entry.title)});
    }
    return list;
}
