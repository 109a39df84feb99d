#include "JsonLinesWriter.h"

#include <cstdio>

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

QString JsonLinesWriter::timeText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    const int offset = time.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    const QDate date = time.date();
    // QDateTime::toString writes the system locale's digits.
    static const bool asciiDigits = QLocale::system().zeroDigit() == QLatin1Char('0');
    if (asciiDigits && date.year() >= 0 && date.year() <= 9999) {
        // Digits put in place: an export writes this for every record, and parsing the
        // pattern each time cost more than the rest of the line.
        const QTime clock = time.time();
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                      date.year(), date.month(), date.day(), clock.hour(), clock.minute(),
                      clock.second(), clock.msec(), offset < 0 ? '-' : '+', minutes / 60,
                      minutes % 60);
        return QString::fromLatin1(text);
    }
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        + QStringLiteral("%1%2:%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray JsonLinesWriter::line(qint64 seq, const RecordView &view)
{
    QByteArray out;
    out.reserve(512);
    out += "{\"seq\":";
    out += QByteArray::number(seq);
    out += ",\"time\":";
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
