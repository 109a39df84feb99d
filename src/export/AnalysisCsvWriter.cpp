#include "AnalysisCsvWriter.h"

#include "JsonLinesWriter.h"
#include "RecordValues.h"

#include <charconv>

namespace {

// Each field is put straight into the line: an export writes some twenty per record.
void appendField(QByteArray &out, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return;
    const int type = value.userType();
    if (type == QMetaType::Bool) {
        out += value.toBool() ? '1' : '0';
        return;
    }
    if (type == QMetaType::QString) {
        out += value.toString().toUtf8(); // only fixed words ("pass", "IR"): nothing to quote
        return;
    }
    // As QByteArray::number(v, 'g', 12), which prints -0 as 0, at a fraction of its cost.
    double number = type == QMetaType::Double ? *static_cast<const double *>(value.constData())
                                               : value.toDouble();
    if (number == 0)
        number = 0.0;
    char text[32];
    const auto printed = std::to_chars(text, text + sizeof text, number,
                                       std::chars_format::general, 12);
    out.append(text, int(printed.ptr - text));
}

void appendLatin1(QByteArray &out, const QString &text)
{
    // "live", "stored" and the mode names are ASCII; anything else goes through UTF-8.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            out += text.toUtf8();
            return;
        }
    }
    const int at = out.size();
    out.resize(at + text.size());
    char *to = out.data() + at;
    for (const QChar c : text)
        *to++ = char(c.unicode());
}

} // namespace

QByteArray AnalysisCsvWriter::header()
{
    QStringList names{QStringLiteral("seq"), QStringLiteral("time"), QStringLiteral("kind"),
                      QStringLiteral("mode")};
    names << RecordValues::allValueKeys() << RecordValues::allFlagKeys();
    return names.join(QLatin1Char(',')).toUtf8() + '\n';
}

QByteArray AnalysisCsvWriter::line(qint64 seq, const RecordView &view)
{
    QByteArray out;
    out.reserve(160);
    char number[24];
    out.append(number, int(std::to_chars(number, number + sizeof number, seq).ptr - number));
    out += ',';
    JsonLinesWriter::appendTimeText(out, view.time);
    out += ',';
    appendLatin1(out, view.kind);
    out += ',';
    appendLatin1(out, view.mode);
    static const QStringList valueKeys = RecordValues::allValueKeys();
    static const QStringList flagKeys = RecordValues::allFlagKeys();
    for (const QString &key : valueKeys) {
        out += ',';
        appendField(out, view.value(key));
    }
    for (const QString &key : flagKeys) {
        out += ',';
        appendField(out, view.flag(key));
    }
    out += '\n';
    return out;
}
