#include "JsonLinesWriter.h"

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
