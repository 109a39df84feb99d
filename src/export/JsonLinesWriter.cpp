/*
 * Builds a record's JSON line by appending to one byte array, and formats times as ISO 8601 text.
 * line() writes the fixed keys itself and hands the three groups of pairs to appendObject(), which
 * escapes each name and leaves the JSON type to appendValue(). Both public time functions get the
 * offset first and then go one of two ways: putTime() for the fixed-width case, patternText() for
 * the rest.
 */
#include "JsonLinesWriter.h"

#include "LocalZone.h"

#include <QLocale>
#include <QTimeZone>

namespace {

void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const uchar u = uchar(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendValue(QByteArray &out, const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        out += "null";
    } else if (value.userType() == QMetaType::Bool) {
        out += value.toBool() ? "true" : "false";
    } else if (value.userType() == QMetaType::QString) {
        appendString(out, value.toString());
    } else {
        out += QByteArray::number(value.toDouble(), 'g', 12);
    }
}

template<class Pairs>
void appendObject(QByteArray &out, const Pairs &pairs)
{
    out += '{';
    bool first = true;
    for (const auto &p : pairs) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, p.first);
        out += ':';
        appendValue(out, QVariant(p.second));
    }
    out += '}';
}

} // namespace

namespace {

// Whether times can be put down digit by digit: QDateTime::toString writes the system
// locale's digits, only the year 0 to 9999 has four of them and an offset under 100 hours
// two for its hours.
bool plainDigits(int year, int offset)
{
    // Read once per process; a later change of the system locale is not noticed.
    static const bool asciiDigits = QLocale::system().zeroDigit() == QLatin1Char('0');
    return asciiDigits && year >= 0 && year <= 9999 && qAbs(offset) < 360000;
}

QString patternText(const QDateTime &time, int offset)
{
    // The sign is written apart from the size, so the division works on a positive number: -12600
    // seconds are 210 minutes and give "-03:30". Odd seconds of an offset are dropped.
    const int minutes = qAbs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        + QStringLiteral("%1%2:%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Fills from the last digit backwards, padding with zeros: 7 in width 3 gives "007". The value
// must not be negative, and digits beyond the width are lost, which is why plainDigits() is asked
// first.
char *putDigits(char *at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// "yyyy-MM-ddTHH:mm:ss.zzz+hh:mm", 29 characters.
void putTime(char *at, int year, int month, int day, const QTime &clock, int offset)
{
    const int minutes = qAbs(offset) / 60;
    at = putDigits(at, year, 4);
    *at++ = '-';
    at = putDigits(at, month, 2);
    *at++ = '-';
    at = putDigits(at, day, 2);
    *at++ = 'T';
    at = putDigits(at, clock.hour(), 2);
    *at++ = ':';
    at = putDigits(at, clock.minute(), 2);
    *at++ = ':';
    at = putDigits(at, clock.second(), 2);
    *at++ = '.';
    at = putDigits(at, clock.msec(), 3);
    *at++ = offset < 0 ? '-' : '+';
    at = putDigits(at, minutes / 60, 2);
    *at++ = ':';
    putDigits(at, minutes % 60, 2);
}

// 10 for the date, 1 for the T, 12 for the clock and 6 for the offset. putTime() writes exactly
// these and no terminator, so its target needs this much room.
constexpr int TimeChars = 29;

// The offset of a local time without the C library's mktime for each record: one zone cache
// per thread, as exports format records on several.
int offsetOf(const QDateTime &time)
{
    thread_local LocalZone zone;
    return zone.offsetFromUtc(time);
}

} // namespace

QString JsonLinesWriter::timeText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    const int offset = offsetOf(time);
    int year = 0;
    int month = 0;
    int day = 0;
    time.date().getDate(&year, &month, &day); // one calendar split for the three
    if (!plainDigits(year, offset))
        return patternText(time, offset);
    char text[TimeChars];
    putTime(text, year, month, day, time.time(), offset);
    return QString::fromLatin1(text, TimeChars);
}

void JsonLinesWriter::appendTimeText(QByteArray &out, const QDateTime &time)
{
    if (!time.isValid())
        return;
    const int offset = offsetOf(time);
    int year = 0;
    int month = 0;
    int day = 0;
    time.date().getDate(&year, &month, &day);
    if (!plainDigits(year, offset)) {
        out += patternText(time, offset).toUtf8();
        return;
    }
    // Kept as an index, not a pointer, because resize() may move the bytes.
    const int at = out.size();
    out.resize(at + TimeChars);
    putTime(out.data() + at, year, month, day, time.time(), offset);
}

QByteArray JsonLinesWriter::line(qint64 seq, const RecordView &view)
{
    QByteArray out;
    out.reserve(512);
    out += "{\"seq\":";
    out += QByteArray::number(seq);
    out += ",\"time\":";
    // An invalid time goes in as an empty variant and so becomes null, not an empty string.
    appendValue(out, view.time.isValid() ? QVariant(timeText(view.time)) : QVariant());
    out += ",\"kind\":";
    appendString(out, view.kind);
    out += ",\"mode\":";
    appendString(out, view.mode);
    out += ",\"cells\":";
    appendObject(out, view.cells);
    out += ",\"values\":";
    appendObject(out, view.values);
    out += ",\"flags\":";
    appendObject(out, view.flags);
    out += "}\n";
    return out;
}
