/*
 * Turns readings written as text into the byte frames an instrument sends. encode picks a constant
 * Layout table by frame type and mode, splits the key=value items in a first pass, then in a
 * second pass writes each value at its field's offset in the way the field's Kind asks for.
 * Defaults that depend on the whole set of items come after that, and the length field and
 * checksum last, since they cover the final bytes. frame wraps a ready payload in the same
 * envelope without a layout. The methods keep no state between calls; a new field needs only a
 * table row, while a new Kind also needs a case in encode.
 */
#include "FrameEncoder.h"

#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace VirtualInstrument {

namespace {

// Decides how encode parses a value and how many bytes it writes: four for Float and Int32, two
// for Int16, Time and Volt, one for the rest. A field's offset plus this width must stay clear of
// its neighbours and of the two checksum bytes.
enum class Kind {
    Float,   // f32 reading, optional unit byte
    Int16,   // i16 reading in volts
    Int32,   // i32 reading with a resistance unit byte (the comparison limit)
    Time,    // packed time "first:second"
    Flag,    // byte 1 when set
    InvFlag, // byte 0 when set (live low-resistance "testing")
    Status,  // one of several flags sharing a byte, each with its own code
    Word,    // a byte chosen by name or number
    Volt,    // i16 magnitude; a minus sign also sets the sign byte
};

// Selects the suffix table in unitCode. The same letter means different codes in the two: "m" is 2
// for a current and 0 for a resistance.
enum class Units { None, Current, Resistance };

// One accepted spelling and the byte it stands for. Lists end with a null name, which is what
// stops the search in encode, so a list without that entry would be read past its end.
struct WordEntry
{
    const char *name;
    int code;
};

// The minus sign rule at the end of encode writes the DC code 1 directly, so the two must stay in
// step.
const WordEntry acdcWords[] = {{"AC", 0}, {"DC", 1}, {nullptr, 0}};
const WordEntry resultWords[] = {{"NONE", 0}, {"PASS", 2}, {"FAIL", 1}, {nullptr, 0}};
const WordEntry resStatusWords[] = {{"NONE", 0}, {"----", 1}, {"OL", 2}, {"LO", 3}, {nullptr, 0}};

// One row of a layout. The tables below fill the members by position, so a member moved or
// inserted here shifts the meaning of their values.
struct Field
{
    const char *key;
    int offset;
    Kind kind;
    // Offset of the unit code byte, -1 when the layout has none. A field without one refuses a
    // ".unit" key and takes only the suffix in fixedUnit.
    int unitOffset = -1;
    Units units = Units::None;
    // Byte written when a Flag, InvFlag or Status is set. Word fields ignore it and take their
    // code from the word list or the number given.
    int code = 1;
    const WordEntry *words = nullptr;
    const char *fixedUnit = nullptr; // suffix accepted for a unit the layout does not carry
};

// The fields of one frame type and mode. `length` counts the whole frame from the header to the
// checksum, so the length field inside the frame holds 4 less: 33 for the 37 bytes of a live IR
// frame.
struct Layout
{
    int length = 0;
    std::vector<Field> fields;
};

// Field tables, offsets counted from the first header byte; the checksum takes the
// last two bytes of `length`.
const Layout liveIR{37,
                    {{"lc", 6, Kind::Float, 10, Units::Current},
                     {"vset", 11, Kind::Int16},
                     {"vout", 13, Kind::Int16},
                     {"res", 15, Kind::Float, 19, Units::Resistance},
                     {"testing", 22, Kind::Flag},
                     {"resOver", 23, Kind::Flag},
                     {"dar", 24, Kind::Float},
                     {"pi", 28, Kind::Float},
                     {"irTime", 33, Kind::Time}}};
// Here timeSet fills bytes 26 and 27, which leaves 28 and 29 of the 30 bytes for the checksum.
const Layout liveTime{30,
                      {{"lc", 6, Kind::Float, 10, Units::Current},
                       {"vset", 11, Kind::Int16},
                       {"vout", 13, Kind::Int16},
                       {"res", 15, Kind::Float, 19, Units::Resistance},
                       {"testTime", 20, Kind::Time},
                       {"testing", 24, Kind::Flag},
                       {"resOver", 25, Kind::Flag},
                       {"timeSet", 26, Kind::Time}}};
const Layout livePI{42,
                    {{"lc", 6, Kind::Float, 10, Units::Current},
                     {"vset", 11, Kind::Int16},
                     {"vout", 13, Kind::Int16},
                     {"res", 15, Kind::Float, 19, Units::Resistance},
                     {"res2", 20, Kind::Float, 24, Units::Resistance},
                     {"piValue", 25, Kind::Float},
                     {"testTime", 29, Kind::Time},
                     {"testing", 33, Kind::Flag},
                     {"resOver", 34, Kind::Flag},
                     {"timeSet", 35, Kind::Time},
                     {"timeSet2", 37, Kind::Time},
                     {"res2Over", 39, Kind::Flag}}};
// Same offsets as livePI; only the key at 25 differs, so a moved offset normally has to be changed
// in both.
const Layout liveDAR{42,
                     {{"lc", 6, Kind::Float, 10, Units::Current},
                      {"vset", 11, Kind::Int16},
                      {"vout", 13, Kind::Int16},
                      {"res", 15, Kind::Float, 19, Units::Resistance},
                      {"res2", 20, Kind::Float, 24, Units::Resistance},
                      {"darValue", 25, Kind::Float},
                      {"testTime", 29, Kind::Time},
                      {"testing", 33, Kind::Flag},
                      {"resOver", 34, Kind::Flag},
                      {"timeSet", 35, Kind::Time},
                      {"timeSet2", 37, Kind::Time},
                      {"res2Over", 39, Kind::Flag}}};
const Layout liveCOMP{32,
                      {{"lc", 6, Kind::Float, 10, Units::Current},
                       {"vset", 11, Kind::Int16},
                       {"vout", 13, Kind::Int16},
                       {"resComp", 15, Kind::Int32, 19, Units::Resistance},
                       {"res", 20, Kind::Float, 24, Units::Resistance},
                       {"result", 25, Kind::Word, -1, Units::None, 0, resultWords},
                       {"testing", 28, Kind::Flag},
                       {"resOver", 29, Kind::Flag}}};
// "over" and "low" share byte 15 with codes 2 and 1. encode refuses both being on at once, since
// the second would overwrite the first.
const Layout liveCAP{18,
                     {{"cap", 6, Kind::Float, -1, Units::None, 1, nullptr, "uF"},
                      {"vset", 10, Kind::Int16},
                      {"testing", 14, Kind::Flag},
                      {"over", 15, Kind::Status, -1, Units::None, 2},
                      {"low", 15, Kind::Status, -1, Units::None, 1}}};
// Bytes 8 and 9 must hold acdc and negative here and in storedVOLT: encode writes to these two
// offsets directly when a voltage has a minus sign.
const Layout liveVOLT{15,
                      {{"volt", 6, Kind::Volt},
                       {"acdc", 8, Kind::Word, -1, Units::None, 0, acdcWords},
                       {"negative", 9, Kind::Flag},
                       {"low", 12, Kind::Status, -1, Units::None, 1},
                       {"overload", 12, Kind::Status, -1, Units::None, 2}}};
// "testing" is inverted in this layout alone, so a byte left at zero would read as a running test;
// encode fills in the idle value when the key is missing.
const Layout liveRES{18,
                     {{"res", 6, Kind::Float, -1, Units::None, 1, nullptr, "Ohm"},
                      {"over", 10, Kind::Flag},
                      {"testing", 11, Kind::InvFlag},
                      {"status", 12, Kind::Word, -1, Units::None, 0, resStatusWords}}};

// Stored frames have no "testing" byte for this mode, and the fields behind the resistance sit
// earlier than in liveIR: resOver is at 20, not 23.
const Layout storedIR{34,
                      {{"lc", 6, Kind::Float, 10, Units::Current},
                       {"vset", 11, Kind::Int16},
                       {"vout", 13, Kind::Int16},
                       {"res", 15, Kind::Float, 19, Units::Resistance},
                       {"resOver", 20, Kind::Flag},
                       {"dar", 21, Kind::Float},
                       {"pi", 25, Kind::Float},
                       {"irTime", 30, Kind::Time}}};
const Layout storedTime{25,
                        {{"lc", 6, Kind::Float, 10, Units::Current},
                         {"vset", 11, Kind::Int16},
                         {"vout", 13, Kind::Int16},
                         {"res", 15, Kind::Float, 19, Units::Resistance},
                         {"testTime", 20, Kind::Time},
                         {"resOver", 22, Kind::Flag}}};
// Matches livePI up to testTime at 29. After it the missing "testing" byte moves the rest forward,
// for example timeSet from 35 to 32.
const Layout storedPI{39,
                      {{"lc", 6, Kind::Float, 10, Units::Current},
                       {"vset", 11, Kind::Int16},
                       {"vout", 13, Kind::Int16},
                       {"res", 15, Kind::Float, 19, Units::Resistance},
                       {"res2", 20, Kind::Float, 24, Units::Resistance},
                       {"piValue", 25, Kind::Float},
                       {"testTime", 29, Kind::Time},
                       {"resOver", 31, Kind::Flag},
                       {"timeSet", 32, Kind::Time},
                       {"timeSet2", 34, Kind::Time},
                       {"res2Over", 36, Kind::Flag}}};
const Layout storedDAR{39,
                       {{"lc", 6, Kind::Float, 10, Units::Current},
                        {"vset", 11, Kind::Int16},
                        {"vout", 13, Kind::Int16},
                        {"res", 15, Kind::Float, 19, Units::Resistance},
                        {"res2", 20, Kind::Float, 24, Units::Resistance},
                        {"darValue", 25, Kind::Float},
                        {"testTime", 29, Kind::Time},
                        {"resOver", 31, Kind::Flag},
                        {"timeSet", 32, Kind::Time},
                        {"timeSet2", 34, Kind::Time},
                        {"res2Over", 36, Kind::Flag}}};
const Layout storedCOMP{29,
                        {{"lc", 6, Kind::Float, 10, Units::Current},
                         {"vset", 11, Kind::Int16},
                         {"vout", 13, Kind::Int16},
                         {"resComp", 15, Kind::Int32, 19, Units::Resistance},
                         {"res", 20, Kind::Float, 24, Units::Resistance},
                         {"result", 25, Kind::Word, -1, Units::None, 0, resultWords},
                         {"resOver", 26, Kind::Flag}}};
// The order differs from the live frame: vset comes first at 6 and the reading follows at 10, so
// offsets cannot be carried over from liveCAP.
const Layout storedCAP{17,
                       {{"vset", 6, Kind::Int16},
                        {"cap", 10, Kind::Float, -1, Units::None, 1, nullptr, "uF"},
                        {"over", 14, Kind::Status, -1, Units::None, 2},
                        {"low", 14, Kind::Status, -1, Units::None, 1}}};
const Layout storedVOLT{13,
                        {{"volt", 6, Kind::Volt},
                         {"acdc", 8, Kind::Word, -1, Units::None, 0, acdcWords},
                         {"negative", 9, Kind::Flag},
                         {"low", 10, Kind::Status, -1, Units::None, 1},
                         {"overload", 10, Kind::Status, -1, Units::None, 2}}};
// Shares its offsets with liveRES, but "testing" is a plain flag here: testing=1 writes 1, where
// the live frame gets 0.
const Layout storedRES{15,
                       {{"res", 6, Kind::Float, -1, Units::None, 1, nullptr, "Ohm"},
                        {"over", 10, Kind::Flag},
                        {"testing", 11, Kind::Flag},
                        {"status", 12, Kind::Word, -1, Units::None, 0, resStatusWords}}};

// Indexed by the mode number that goes into byte 5. This list, storedLayouts and modeNames must
// keep the same order, or a mode name would be encoded with another mode's fields.
const Layout *const liveLayouts[] = {&liveIR,  &liveTime, &livePI,   &liveDAR,
                                     &liveCOMP, &liveCAP, &liveVOLT, &liveRES};
const Layout *const storedLayouts[] = {&storedIR,   &storedTime, &storedPI,   &storedDAR,
                                       &storedCOMP, &storedCAP,  &storedVOLT, &storedRES};
const char *const modeNames[] = {"IR", "TIME", "PI", "DAR", "COMP", "CAP", "VOLT", "RES"};

// Null for a mode outside 0..7. encode accepts mode bytes up to 255, so its callers have to handle
// null.
const Layout *layoutFor(FrameEncoder::FrameType type, int mode)
{
    if (mode < 0 || mode > 7)
        return nullptr;
    return type == FrameEncoder::Live ? liveLayouts[mode] : storedLayouts[mode];
}

// Writes the high byte first and does no bounds check: offset + 1 must lie inside the frame.
void putU16(QByteArray &frame, int offset, quint16 value)
{
    qToBigEndian<quint16>(value, frame.data() + offset);
}

// Splits "25.0GΩ" into the number and the unit text behind it.
bool splitNumber(const QString &text, double *number, QString *suffix)
{
    // The number must start at the first character; whatever follows it becomes the suffix. An
    // exponent counts only when digits follow the "e", so "1e3" is 1000, while "5e" is 5 with the
    // suffix "e".
    static const QRegularExpression pattern(
        QStringLiteral("^([-+]?(?:nan|inf|\\d+(?:\\.\\d*)?(?:e[-+]?\\d+)?|\\.\\d+(?:e[-+]?\\d+)?))(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const QString digits = match.captured(1).toLower();
    // nan and inf are set by hand so that a scenario can send such readings as float bits. A sign
    // before nan is dropped, one before inf is kept.
    if (digits.endsWith(QLatin1String("nan")))
        *number = std::numeric_limits<double>::quiet_NaN();
    else if (digits.endsWith(QLatin1String("inf")))
        *number = digits.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                      : std::numeric_limits<double>::infinity();
    else
        *number = digits.toDouble();
    *suffix = match.captured(2).trimmed();
    return true;
}

// Unit suffix to unit code; -1 when the suffix names no unit of the table.
int unitCode(Units units, const QString &suffix)
{
    // The symbols are replaced before lower-casing, because lower-casing would turn Ω into ω and
    // the replacement would miss it. Both the ohm and the micro symbol exist as two code points
    // that look alike, so each needs two lines.
    QString s = suffix;
    s.replace(QChar(0x03A9), QLatin1String("Ohm")); // Ω
    s.replace(QChar(0x2126), QLatin1String("Ohm")); // Ohm sign
    s.replace(QChar(0x00B5), QLatin1Char('u'));     // micro sign
    s.replace(QChar(0x03BC), QLatin1Char('u'));     // Greek mu
    s = s.toLower();
    if (units == Units::Current) {
        if (s == QLatin1String("n") || s == QLatin1String("na"))
            return 0;
        if (s == QLatin1String("u") || s == QLatin1String("ua"))
            return 1;
        if (s == QLatin1String("m") || s == QLatin1String("ma"))
            return 2;
    } else if (units == Units::Resistance) {
        // Case is already gone here, so "MΩ", "mohm" and a bare "m" all give 0.
        if (s == QLatin1String("m") || s == QLatin1String("mohm"))
            return 0;
        if (s == QLatin1String("g") || s == QLatin1String("gohm"))
            return 1;
        if (s == QLatin1String("t") || s == QLatin1String("tohm"))
            return 2;
    }
    return -1;
}

// For readings whose layout has no unit byte. A missing suffix always passes; otherwise it must
// equal the fixed unit, with no scaling: "5Ω" fits "Ohm", "5kΩ" is refused. A null fixedUnit
// accepts no suffix at all.
bool fixedUnitMatches(const char *fixedUnit, const QString &suffix)
{
    if (suffix.isEmpty())
        return true;
    if (!fixedUnit)
        return false;
    QString s = suffix;
    s.replace(QChar(0x03A9), QLatin1String("Ohm"));
    s.replace(QChar(0x2126), QLatin1String("Ohm"));
    s.replace(QChar(0x00B5), QLatin1Char('u'));
    s.replace(QChar(0x03BC), QLatin1Char('u'));
    return s.compare(QLatin1String(fixedUnit), Qt::CaseInsensitive) == 0;
}

// Reads decimal, or hexadecimal after "0x". The prefix must come first, so "-0x10" is tried as
// decimal and fails. *out is left alone on failure.
bool parseInteger(const QString &text, qint64 *out)
{
    bool ok = false;
    qint64 v = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = text.mid(2).toLongLong(&ok, 16);
    else
        v = text.toLongLong(&ok, 10);
    if (ok)
        *out = v;
    return ok;
}

// The return value tells whether the text is a known flag word, and *out carries the flag itself.
// "off" therefore returns true with *out false.
bool parseFlag(const QString &text, bool *out)
{
    const QString t = text.toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes")
        || t == QLatin1String("on")) {
        *out = true;
        return true;
    }
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no")
        || t == QLatin1String("off")) {
        *out = false;
        return true;
    }
    return false;
}

// Packs "first:second" with the first part in the high byte: "1:30" becomes 1 * 256 + 30 = 286,
// bytes 01 1E. Each part may be 0 to 255, so odd times such as "1:99" can be sent too. Without a
// colon the text is the raw 16-bit value, and "286" gives the same bytes.
bool parseTime(const QString &text, quint16 *out)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        qint64 v = 0;
        if (!parseInteger(text, &v) || v < 0 || v > 0xFFFF)
            return false;
        *out = quint16(v);
        return true;
    }
    bool ok1 = false, ok2 = false;
    const int first = text.left(colon).toInt(&ok1);
    const int second = text.mid(colon + 1).toInt(&ok2);
    if (!ok1 || !ok2 || first < 0 || first > 255 || second < 0 || second > 255)
        return false;
    *out = quint16((first << 8) | second);
    return true;
}

// Strips an optional volt suffix.
QString withoutVolts(const QString &text)
{
    if (text.endsWith(QLatin1Char('V'), Qt::CaseInsensitive))
        return text.left(text.size() - 1).trimmed();
    return text;
}

} // namespace

// Stops at the end of the array when from + count reaches past it. The cast to quint8 matters
// where char is signed: bytes from 0x80 up would otherwise lower the sum.
quint16 FrameEncoder::checksum(const QByteArray &bytes, int from, int count)
{
    quint32 sum = 0;
    for (int i = from; i < from + count && i < bytes.size(); ++i)
        sum += quint8(bytes.at(i));
    return quint16(sum & 0xFFFF);
}

QByteArray FrameEncoder::frame(quint8 type, const QByteArray &payload)
{
    // Leaves out the two header bytes and the length field itself. A payload of 2 bytes gives
    // length 5 and a frame of 9 bytes. The field has 16 bits, so it can describe a payload of at
    // most 65532 bytes.
    const int length = payload.size() + 3; // type byte, payload, checksum
    QByteArray f(4, '\0');
    f[0] = char(0xAB);
    f[1] = char(0xCD);
    putU16(f, 2, quint16(length));
    f.append(char(type));
    f.append(payload);
    // The checksum is not appended yet, so everything from the type byte to the current end is
    // summed.
    const quint16 sum = checksum(f, 4, f.size() - 4);
    f.append(char(sum >> 8));
    f.append(char(sum & 0xFF));
    return f;
}

int FrameEncoder::frameLength(FrameType type, int mode)
{
    const Layout *layout = layoutFor(type, mode);
    return layout ? layout->length : 0;
}

// Reports the first fault it meets and returns no partial frame. *error is written only on a
// fault, so the returned array, not an old message in *error, tells success.
QByteArray FrameEncoder::encode(FrameType type, const QString &modeText, const QStringList &fields,
                                QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QByteArray();
    };

    int mode = -1;
    for (int m = 0; m < 8; ++m) {
        if (modeText.compare(QLatin1String(modeNames[m]), Qt::CaseInsensitive) == 0)
            mode = m;
    }
    // Names are tried first, then a number, decimal or hexadecimal. "3" and "dar" give the same
    // mode. Numbers from 8 to 255 pass as well, for frames with a mode byte that has no layout.
    if (mode < 0) {
        qint64 v = 0;
        if (!parseInteger(modeText, &v) || v < 0 || v > 255)
            return fail(QStringLiteral("unknown mode \"%1\"").arg(modeText));
        mode = int(v);
    }
    const Layout *layout = layoutFor(type, mode);

    // Pass 1: split and check the keys.
    QList<QPair<QString, QString>> items;
    // Keys are stored in lower case, so "Res=1" and "res=2" count as a repeat. The defaults
    // further down also ask this set whether a key was given and must use lower-case names.
    QSet<QString> seen;
    // 8 is the smallest frame: header, length, type, mode and checksum. A live frame of mode 9 is
    // AB CD 00 04 02 09 00 0B, where the checksum is 2 + 9 = 11.
    int size = layout ? layout->length : 8;
    for (const QString &item : fields) {
        const int eq = item.indexOf(QLatin1Char('='));
        // Rejects an empty key and an empty value. Only the first "=" splits, so a further one
        // belongs to the value.
        if (eq <= 0 || eq == item.size() - 1)
            return fail(QStringLiteral("\"%1\" is not key=value").arg(item));
        const QString key = item.left(eq);
        const QString value = item.mid(eq + 1);
        if (seen.contains(key.toLower()))
            return fail(QStringLiteral("\"%1\" given twice").arg(key));
        seen.insert(key.toLower());
        // size is taken out in this pass because the buffer is allocated before the second one; it
        // may therefore stand anywhere among the items. The upper limit 65539 is the largest
        // length field, 65535, plus the 4 bytes it does not count.
        if (key.compare(QLatin1String("size"), Qt::CaseInsensitive) == 0) {
            qint64 v = 0;
            if (!parseInteger(value, &v) || v < 8 || v > 0xFFFF + 4)
                return fail(QStringLiteral("size must be a frame length from 8 to 65539"));
            size = int(v);
            continue;
        }
        items.append({key, value});
    }

    // The frame is built at the layout's length and cut or padded to `size` at the end,
    // so a short frame keeps the leading fields of the layout.
    const int buildLength = layout ? qMax(layout->length, size) : size;
    // Covers the whole layout even for a small size=, so the writes below stay inside the buffer.
    // Bytes that no field touches remain 0.
    QByteArray f(buildLength, '\0');
    f[4] = char(type);
    f[5] = char(mode);

    // Offsets where a Status flag has been turned on.
    QSet<int> statusOffsetsUsed;
    // Offsets written on purpose by a ".unit" key, a flag or a word. Values derived from a suffix
    // or a minus sign leave these alone, which makes the result independent of the order of the
    // items.
    QSet<int> explicitOffsets;
    bool negativeFromVolt = false;
    for (const auto &item : items) {
        const QString &key = item.first;
        const QString &value = item.second;
        if (!layout)
            return fail(QStringLiteral("mode %1 has no layout; only size= is allowed").arg(mode));

        // "res.unit=5": a raw unit code for the reading before it.
        const bool unitKey = key.endsWith(QLatin1String(".unit"), Qt::CaseInsensitive);
        // 5 is the length of ".unit".
        const QString baseKey = unitKey ? key.left(key.size() - 5) : key;
        const Field *field = nullptr;
        for (const Field &candidate : layout->fields) {
            if (baseKey.compare(QLatin1String(candidate.key), Qt::CaseInsensitive) == 0)
                field = &candidate;
        }
        // Indexing modeNames in the message below cannot overrun, because a layout exists only for
        // modes 0 to 7.
        if (!field || (unitKey && field->unitOffset < 0)) {
            QStringList known;
            for (const Field &candidate : layout->fields)
                known << QLatin1String(candidate.key);
            return fail(QStringLiteral("\"%1\" is not a field of a %2 %3 frame (fields: %4)")
                            .arg(key, type == Live ? QStringLiteral("live") : QStringLiteral("stored"),
                                 QLatin1String(modeNames[mode]), known.join(QLatin1Char(' '))));
        }
        const QString bad = QStringLiteral("bad value \"%1\" for %2").arg(value, key);

        if (unitKey) {
            qint64 code = 0;
            if (!parseInteger(value, &code) || code < 0 || code > 255)
                return fail(bad);
            f[field->unitOffset] = char(code);
            // "res.unit=5 res=25.0G" and the reverse order both end with unit byte 5: in the first
            // the suffix finds this entry and is skipped, in the second the raw code overwrites
            // it.
            explicitOffsets.insert(field->unitOffset);
            continue;
        }

        switch (field->kind) {
        case Kind::Float: {
            double number = 0;
            QString suffix;
            if (!splitNumber(value, &number, &suffix))
                return fail(bad);
            if (field->unitOffset >= 0) {
                // Without a suffix the unit byte keeps its value, which is 0 unless a ".unit" key
                // sets it: "res=25" carries the same unit code as "res=25M".
                if (!suffix.isEmpty()) {
                    const int code = unitCode(field->units, suffix);
                    if (code < 0)
                        return fail(QStringLiteral("unknown unit \"%1\" for %2").arg(suffix, key));
                    if (!explicitOffsets.contains(field->unitOffset))
                        f[field->unitOffset] = char(code);
                }
            } else if (!fixedUnitMatches(field->fixedUnit, suffix)) {
                return fail(QStringLiteral("unexpected unit \"%1\" for %2").arg(suffix, key));
            }
            const float single = float(number);
            quint32 bits = 0;
            // Copies the bit pattern of the 32-bit float, so nan and inf pass through too. 25.0 is
            // sent as 41 C8 00 00.
            std::memcpy(&bits, &single, sizeof bits);
            qToBigEndian<quint32>(bits, f.data() + field->offset);
            break;
        }
        case Kind::Int16: {
            qint64 v = 0;
            // The range is checked before the cast, so a value is refused, not wrapped. "0xFFFF"
            // is 65535 and fails; "-1" is the way to send FF FF.
            if (!parseInteger(withoutVolts(value), &v) || v < SHRT_MIN || v > SHRT_MAX)
                return fail(bad);
            putU16(f, field->offset, quint16(qint16(v)));
            break;
        }
        case Kind::Volt: {
            qint64 v = 0;
            // The lower limit is -32767, since the magnitude of -32768 would not fit the signed
            // 16-bit field.
            if (!parseInteger(withoutVolts(value), &v) || v < -SHRT_MAX || v > SHRT_MAX)
                return fail(bad);
            if (v < 0) {
                // Only remembered here: "negative" and "acdc" may still follow among the items, so
                // the sign and DC bytes are settled after the loop.
                negativeFromVolt = true;
                v = -v;
            }
            putU16(f, field->offset, quint16(qint16(v)));
            break;
        }
        case Kind::Int32: {
            double number = 0;
            QString suffix;
            // Goes through double to share the suffix parsing with Float; a double holds each
            // 32-bit integer exactly. Fractions are refused, not rounded, so "2.5G" fails and
            // "1e3G" is 1000. The range test also keeps the cast to qint32 defined.
            if (!splitNumber(value, &number, &suffix) || !std::isfinite(number)
                || number != std::floor(number) || number < double(INT_MIN) || number > double(INT_MAX))
                return fail(bad);
            if (!suffix.isEmpty()) {
                const int code = unitCode(field->units, suffix);
                if (code < 0)
                    return fail(QStringLiteral("unknown unit \"%1\" for %2").arg(suffix, key));
                if (!explicitOffsets.contains(field->unitOffset))
                    f[field->unitOffset] = char(code);
            }
            qToBigEndian<quint32>(quint32(qint32(number)), f.data() + field->offset);
            break;
        }
        case Kind::Time: {
            quint16 t = 0;
            if (!parseTime(value, &t))
                return fail(bad);
            putU16(f, field->offset, t);
            break;
        }
        case Kind::Flag:
        case Kind::InvFlag: {
            bool on = false;
            if (!parseFlag(value, &on))
                return fail(bad);
            // For the inverted kind testing=1 gives byte 0 and testing=0 gives the field's code,
            // 1.
            const bool byteSet = field->kind == Kind::Flag ? on : !on;
            f[field->offset] = char(byteSet ? field->code : 0);
            // Recorded even when the flag is off, so that "negative=0" holds against a minus sign
            // in volt.
            explicitOffsets.insert(field->offset);
            break;
        }
        case Kind::Status: {
            bool on = false;
            if (!parseFlag(value, &on))
                return fail(bad);
            // An off flag writes nothing. "over=0 low=1" therefore gives 1 in either order, where
            // writing a 0 could wipe out the flag set before it.
            if (on) {
                if (statusOffsetsUsed.contains(field->offset))
                    return fail(QStringLiteral("%1 cannot be set together with another status flag")
                                    .arg(key));
                statusOffsetsUsed.insert(field->offset);
                f[field->offset] = char(field->code);
            }
            break;
        }
        case Kind::Word: {
            int code = -1;
            // Names win over numbers. A number from 0 to 255 is taken as the raw byte, which
            // allows codes outside the list: result=PASS and result=2 write the same byte,
            // result=9 writes 9.
            for (const WordEntry *w = field->words; w && w->name; ++w) {
                if (value.compare(QLatin1String(w->name), Qt::CaseInsensitive) == 0)
                    code = w->code;
            }
            qint64 v = 0;
            if (code < 0 && parseInteger(value, &v) && v >= 0 && v <= 255)
                code = int(v);
            if (code < 0)
                return fail(bad);
            f[field->offset] = char(code);
            explicitOffsets.insert(field->offset);
            break;
        }
        }
    }

    // The live low-resistance byte reads "testing" when 0; an idle meter sends 1.
    if (type == Live && mode == 7 && !seen.contains(QStringLiteral("testing")))
        f[11] = char(1);
    // A minus sign on a voltage means DC with the sign byte set, unless told otherwise.
    if (negativeFromVolt) {
        // "volt=-230" stores 230, sets byte 9 to 1 and byte 8 to DC. With "negative=0" added byte
        // 9 stays 0, while byte 8 still becomes DC unless acdc was given.
        const int signOffset = 9;
        if (!explicitOffsets.contains(signOffset))
            f[signOffset] = char(1);
        if (!seen.contains(QStringLiteral("acdc")))
            f[8] = char(1);
    }

    // The cut comes before the length and checksum so that both describe the bytes really sent.
    // With size=20 a live IR frame keeps bytes 6 to 17 and has its checksum in 18 and 19, so
    // "res", which starts at 15, loses its last byte and its unit.
    f.resize(size);
    f[0] = char(0xAB);
    f[1] = char(0xCD);
    putU16(f, 2, quint16(size - 4));
    // size - 6 leaves out the 4 bytes in front of the type and the 2 of the checksum. At the
    // minimum size of 8 only the type and mode bytes are summed.
    const quint16 sum = checksum(f, 4, size - 6);
    f[size - 2] = char(sum >> 8);
    f[size - 1] = char(sum & 0xFF);
    return f;
}

} // namespace VirtualInstrument
