#include "AnalysisCsvWriter.h"

#include "JsonLinesWriter.h"
#include "NumberText.h"
#include "RecordValues.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// A field put straight into the line, an export writes some twenty per record: a number, a
// flag or nothing at `at`, returning the end; a text is added to out after what is written
// up to `at` (from `line`), returning `line` for the rest.
char *putField(char *at, const QVariant &value, char *line, QByteArray &out)
{
    if (value.isNull() || !value.isValid())
        return at;
    const int type = value.userType();
    if (type == QMetaType::Bool) {
        *at++ = value.toBool() ? '1' : '0';
        return at;
    }
    if (type == QMetaType::QString) {
        out.append(line, int(at - line));
        out += value.toString().toUtf8(); // only fixed words ("pass", "IR"): nothing to quote
        return line;
    }
    return NumberText::g12(at, type == QMetaType::Double ? *static_cast<const double *>(value.constData())
                                                          : value.toDouble());
}

// The value of each key in keys, the first pair with that key, in one pass over the pairs.
// The keys of a view share the key list's strings, so most are found by their address.
template<int N>
void valuesByKey(const QVector<QPair<QString, QVariant>> &pairs, const QStringList &keys,
                 const QVariant *(&found)[N])
{
    std::fill(std::begin(found), std::end(found), nullptr);
    const int count = keys.size();
    int next = 0; // the pairs mostly come in the keys' order: look on from the last one found
    for (const auto &pair : pairs) {
        const QChar *name = pair.first.constData();
        int at = next;
        int looked = 0;
        while (looked < count && keys.at(at).constData() != name) {
            at = at + 1 == count ? 0 : at + 1;
            ++looked;
        }
        if (looked == count)
            at = keys.indexOf(pair.first);
        if (at >= 0 && at < N && !found[at])
            found[at] = &pair.second;
        if (at >= 0)
            next = at + 1 == count ? 0 : at + 1;
    }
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
    constexpr int MaxFields = 32;
    Q_ASSERT(valueKeys.size() <= MaxFields && flagKeys.size() <= MaxFields);
    const QVariant *found[MaxFields];
    // The fields are put down here and added to the line at once.
    char fields[MaxFields * 2 * (NumberText::MaxChars + 1) + 1];
    char *at = fields;
    valuesByKey(view.values, valueKeys, found);
    for (int i = 0; i < valueKeys.size(); ++i) {
        *at++ = ',';
        if (found[i])
            at = putField(at, *found[i], fields, out);
    }
    valuesByKey(view.flags, flagKeys, found);
    for (int i = 0; i < flagKeys.size(); ++i) {
        *at++ = ',';
        if (found[i])
            at = putField(at, *found[i], fields, out);
    }
    *at++ = '\n';
    out.append(fields, int(at - fields));
    return out;
}
