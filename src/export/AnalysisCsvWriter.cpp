#include "AnalysisCsvWriter.h"

#include "JsonLinesWriter.h"
#include "RecordValues.h"

#include <charconv>

namespace {

QByteArray field(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QByteArray();
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? "1" : "0";
    if (value.userType() == QMetaType::QString)
        return value.toString().toUtf8(); // only fixed words ("pass", "IR"): nothing to quote
    // As QByteArray::number(v, 'g', 12), which prints -0 as 0, at a fraction of its cost.
    const double number = value.toDouble() == 0 ? 0.0 : value.toDouble();
    char text[32];
    const auto printed = std::to_chars(text, text + sizeof text, number,
                                       std::chars_format::general, 12);
    return QByteArray(text, int(printed.ptr - text));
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
    QByteArray out = QByteArray::number(seq);
    out += ',';
    out += JsonLinesWriter::timeText(view.time).toUtf8();
    out += ',';
    out += view.kind.toUtf8();
    out += ',';
    out += view.mode.toUtf8();
    static const QStringList valueKeys = RecordValues::allValueKeys();
    static const QStringList flagKeys = RecordValues::allFlagKeys();
    for (const QString &key : valueKeys) {
        out += ',';
        out += field(view.value(key));
    }
    for (const QString &key : flagKeys) {
        out += ',';
        out += field(view.flag(key));
    }
    out += '\n';
    return out;
}
