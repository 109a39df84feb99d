#include "AnalysisCsvWriter.h"

#include "JsonLinesWriter.h"
#include "RecordValues.h"

namespace {

QByteArray field(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QByteArray();
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? "1" : "0";
    if (value.userType() == QMetaType::QString)
        return value.toString().toUtf8(); // only fixed words ("pass", "IR"): nothing to quote
    return QByteArray::number(value.toDouble(), 'g', 12);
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
    for (const QString &key : RecordValues::allValueKeys()) {
        out += ',';
        out += field(view.value(key));
    }
    for (const QString &key : RecordValues::allFlagKeys()) {
        out += ',';
        out += field(view.flag(key));
    }
    out += '\n';
    return out;
}
