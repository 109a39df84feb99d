/*
 * Turns scenario text into the tree of ScenarioSteps that the player walks. Scenario::load reads a
 * file through readText and passes it to Scenario::parse, which runs a Parser over it line by
 * line. The Parser keeps a stack of blocks, a root plus one for each open repeat, and a finished
 * step goes into the innermost. The modifiers cut and corrupt add no step; they wait for the data
 * line after them, where addData applies them. An include runs a nested Parser on the same byte
 * budget and splices its steps into the current block. The first error ends the parse and leaves
 * the output untouched.
 */
#include "Scenario.h"

#include "FrameEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextCodec>
#include <algorithm>

namespace VirtualInstrument {

namespace {

// The top text has depth 0 and each include adds one, so eight files can nest below it. This also
// ends a file that includes itself.
constexpr int maxIncludeDepth = 8;
// Nested steps are freed recursively: a million nested repeats overflowed the stack.
constexpr int maxRepeatDepth = 100;
// One day, 86400000 ms. It bounds each single pause, interval, stall or replug, not their sum.
constexpr qint64 maxMilliseconds = 24LL * 3600 * 1000;

// Scenarios are hand-written text. A device, a folder, binary bytes or a runaway file is a
// mistake, refused before it is read whole; *budget is what the scenario with its includes
// may still read, so includes that fan out end too.
bool readText(const QString &path, qint64 *budget, QString *text, QString *error)
{
    const auto refuse = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    // A missing path passes this check on purpose: open() then fails and supplies the system's
    // reason. The check has to precede open(), since opening a named pipe can block until a writer
    // appears.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return refuse(info.isDir() ? QStringLiteral("is a folder, not a scenario file")
                                   : QStringLiteral("is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    const auto tooLarge = [&] {
        return refuse(QStringLiteral("larger than %1 MiB with its includes; not a scenario")
                          .arg(Scenario::maxBytes / (1024 * 1024)));
    };
    if (file.size() > *budget)
        return tooLarge();
    // The size can lie (files under /proc, a file still growing): read one byte past it.
    const QByteArray bytes = file.read(*budget + 1);
    if (bytes.size() > *budget)
        return tooLarge();
    *budget -= bytes.size();
    // A zero byte is valid UTF-8, so the decoder below would let it through; it needs its own
    // check.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        return refuse(QStringLiteral("binary content (a zero byte at offset %1); not a scenario").arg(nul));
    QTextCodec::ConverterState state;
    *text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // invalidChars counts malformed sequences; remainingChars is above zero when the text ends in
    // the middle of a character.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return refuse(QStringLiteral("not UTF-8 text; not a scenario"));
    return true;
}

// Parses one text; each included file gets a Parser of its own, so a repeat must be closed in the
// file that opened it and a cut or corrupt cannot reach across an include. Only the budget is
// shared, through a pointer that has to outlive the whole chain.
class Parser
{
public:
    Parser(const QString &fileName, int depth, qint64 *budget)
        : m_fileName(fileName), m_depth(depth), m_budget(budget)
    {
    }

    bool parse(const QString &text, std::vector<ScenarioStep> *out, QString *error);

    // Set by a "serial" line; an included file's serial counts too.
    bool hasSerial = false;
    QString serial;

private:
    // An open repeat, or the root block at the bottom of the stack. count is -1 for forever, and
    // line lets an unclosed repeat be reported where it began.
    struct Block
    {
        std::vector<ScenarioStep> steps;
        qint64 count = 0;
        int line = 0;
    };

    // Returns false in every case, so a caller can report and leave in one statement. error may be
    // null.
    bool fail(QString *error, int line, const QString &message) const
    {
        if (error)
            *error = QStringLiteral("%1:%2: %3").arg(m_fileName).arg(line).arg(message);
        return false;
    }

    bool parseLine(const QStringList &words, int line, QString *error);
    bool addData(QByteArray bytes, int line, QString *error);
    bool takeNumber(const QStringList &words, qint64 min, qint64 max, qint64 *out) const;

    QString m_fileName;
    int m_depth;
    qint64 *m_budget;
    std::vector<Block> m_blocks;
    // Modifiers waiting for the next data line. They add up over several cut and corrupt lines,
    // and addData empties both lists once it has used them.
    std::vector<int> m_pendingCuts;
    std::vector<std::pair<int, int>> m_pendingCorruptions; // offset, new byte or -1 (invert)
    // The line of the latest cut or corrupt, used for messages about either list.
    int m_pendingLine = 0;
};

// Joins the words before decoding, so spaces and colons may fall anywhere: "0a:1b", "0a 1b" and "0
// a1b" all give 0A 1B. The pattern test is needed because fromHex() skips characters that are not
// hex instead of failing. No digits at all counts as success with an empty result; callers that
// need bytes check for that.
bool parseHex(const QStringList &words, int from, QByteArray *out)
{
    QString digits;
    for (int i = from; i < words.size(); ++i)
        digits += words.at(i);
    digits.remove(QLatin1Char(':'));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    if (digits.size() % 2 != 0 || !hex.match(digits).hasMatch())
        return false;
    *out = QByteArray::fromHex(digits.toLatin1());
    return true;
}

// Accepts exactly a keyword and one decimal number within min and max, both included. On failure
// *out keeps its value.
bool Parser::takeNumber(const QStringList &words, qint64 min, qint64 max, qint64 *out) const
{
    if (words.size() != 2)
        return false;
    bool ok = false;
    const qint64 v = words.at(1).toLongLong(&ok);
    if (!ok || v < min || v > max)
        return false;
    *out = v;
    return true;
}

// Common end of live, stored, frame and raw. Corruption works on the finished bytes, after
// FrameEncoder has built the frame, so the encoder does not take the change into account.
bool Parser::addData(QByteArray bytes, int line, QString *error)
{
    if (bytes.isEmpty())
        return fail(error, line, QStringLiteral("no bytes"));
    // Applied in the order written, so a later corrupt at the same offset works on the result of
    // the earlier one. With -1 the byte is inverted: 5A becomes A5.
    for (const auto &c : m_pendingCorruptions) {
        if (c.first >= bytes.size())
            return fail(error, m_pendingLine,
                        QStringLiteral("corrupt offset %1 lies beyond the %2 bytes that follow")
                            .arg(c.first)
                            .arg(bytes.size()));
        bytes[c.first] = char(c.second < 0 ? ~quint8(bytes.at(c.first)) : c.second);
    }
    ScenarioStep step;
    step.kind = ScenarioStep::Data;
    step.bytes = bytes;
    // A cut at 0 or at the end would split off an empty piece, so only offsets strictly inside the
    // bytes pass.
    for (int cut : m_pendingCuts) {
        if (cut <= 0 || cut >= bytes.size())
            return fail(error, m_pendingLine,
                        QStringLiteral("cut %1 must lie inside the %2 bytes that follow")
                            .arg(cut)
                            .arg(bytes.size()));
    }
    step.cuts = m_pendingCuts;
    // ScenarioPlayer::addData slices from one cut to the next and needs them ascending without
    // duplicates: "cut 5 3 5" becomes 3, 5.
    std::sort(step.cuts.begin(), step.cuts.end());
    step.cuts.erase(std::unique(step.cuts.begin(), step.cuts.end()), step.cuts.end());
    m_pendingCuts.clear();
    m_pendingCorruptions.clear();
    m_blocks.back().steps.push_back(std::move(step));
    return true;
}

// Handles one line that has at least one word; parse() skips the empty ones. Keywords match in any
// case. Branches that produce a plain step fill in `step` and fall through to the push at the
// bottom; the others return on their own.
bool Parser::parseLine(const QStringList &words, int line, QString *error)
{
    const QString keyword = words.first().toLower();
    const bool dataKeyword = keyword == QLatin1String("live") || keyword == QLatin1String("stored")
        || keyword == QLatin1String("frame") || keyword == QLatin1String("raw");
    const bool modifier = keyword == QLatin1String("cut") || keyword == QLatin1String("corrupt");
    // Checked before anything else so that a waiting modifier cannot slip past a step, an include
    // or the border of a repeat and hit bytes further on.
    if (!dataKeyword && !modifier && (!m_pendingCuts.empty() || !m_pendingCorruptions.empty()))
        return fail(error, m_pendingLine,
                    QStringLiteral("cut and corrupt must come right before live, stored, frame or raw"));

    ScenarioStep step;
    qint64 number = 0;
    if (keyword == QLatin1String("live") || keyword == QLatin1String("stored")) {
        if (words.size() < 2)
            return fail(error, line, QStringLiteral("%1 needs a mode").arg(keyword));
        QString message;
        const QByteArray frame = FrameEncoder::encode(
            keyword == QLatin1String("live") ? FrameEncoder::Live : FrameEncoder::Stored, words.at(1),
            words.mid(2), &message);
        // An empty frame is the encoder's sign of failure, with the reason in message.
        if (frame.isEmpty())
            return fail(error, line, message);
        return addData(frame, line, error);
    }
    if (keyword == QLatin1String("frame")) {
        QByteArray typeAndPayload;
        if (words.size() < 2 || !parseHex(words, 1, &typeAndPayload) || typeAndPayload.isEmpty())
            return fail(error, line, QStringLiteral("frame needs a type byte and payload in hex"));
        // The first byte is the type and the rest the payload, which may be empty: "frame 05" has
        // type 5 and no payload.
        return addData(FrameEncoder::frame(quint8(typeAndPayload.at(0)), typeAndPayload.mid(1)), line,
                       error);
    }
    if (keyword == QLatin1String("raw")) {
        QByteArray bytes;
        if (words.size() < 2 || !parseHex(words, 1, &bytes))
            return fail(error, line, QStringLiteral("raw needs bytes in hex"));
        return addData(bytes, line, error);
    }
    if (keyword == QLatin1String("cut")) {
        if (words.size() < 2)
            return fail(error, line, QStringLiteral("cut needs one or more offsets"));
        for (int i = 1; i < words.size(); ++i) {
            bool ok = false;
            const int offset = words.at(i).toInt(&ok);
            if (!ok || offset <= 0)
                return fail(error, line, QStringLiteral("bad cut offset \"%1\"").arg(words.at(i)));
            m_pendingCuts.push_back(offset);
        }
        m_pendingLine = line;
        return true;
    }
    if (keyword == QLatin1String("corrupt")) {
        bool ok = false;
        // With no offset given, ok stays false and the line is refused below.
        const int offset = words.size() >= 2 ? words.at(1).toInt(&ok) : -1;
        if (!ok || offset < 0 || words.size() > 3)
            return fail(error, line, QStringLiteral("corrupt needs an offset and optionally a hex byte"));
        // -1 stands for "invert the byte" and lies outside the 0 to 255 a written value may have.
        int value = -1;
        if (words.size() == 3) {
            value = words.at(2).toInt(&ok, 16);
            if (!ok || value < 0 || value > 255)
                return fail(error, line, QStringLiteral("bad byte \"%1\"").arg(words.at(2)));
        }
        m_pendingCorruptions.emplace_back(offset, value);
        m_pendingLine = line;
        return true;
    }
    // The length byte is taken as written and not compared with the bytes that follow, so "report
    // 10 aa" yields just 0A AA. Together with it, 63 bytes make the 64 of a full report.
    if (keyword == QLatin1String("report")) {
        bool ok = false;
        const int lengthByte = words.size() >= 2 ? words.at(1).toInt(&ok) : -1;
        QByteArray rest;
        if (!ok || lengthByte < 0 || lengthByte > 255 || !parseHex(words, 2, &rest))
            return fail(error, line, QStringLiteral("report needs a length byte (0-255) and hex bytes"));
        if (rest.size() > 63)
            return fail(error, line, QStringLiteral("a report holds at most 63 bytes after its length byte"));
        step.kind = ScenarioStep::Report;
        step.bytes = char(lengthByte) + rest;
    } else if (keyword == QLatin1String("pause")) {
        if (!takeNumber(words, 0, maxMilliseconds, &number))
            return fail(error, line, QStringLiteral("pause needs milliseconds"));
        step.kind = ScenarioStep::Pause;
        step.value = number;
    } else if (keyword == QLatin1String("interval")) {
        if (!takeNumber(words, 0, maxMilliseconds, &number))
            return fail(error, line, QStringLiteral("interval needs milliseconds"));
        step.kind = ScenarioStep::Interval;
        step.value = number;
    } else if (keyword == QLatin1String("packing")) {
        const QString how = words.size() == 2 ? words.at(1).toLower() : QString();
        if (how != QLatin1String("frame") && how != QLatin1String("full"))
            return fail(error, line, QStringLiteral("packing is \"frame\" or \"full\""));
        step.kind = ScenarioStep::Packing;
        step.value = how == QLatin1String("full") ? 1 : 0;
    } else if (keyword == QLatin1String("errors")) {
        if (!takeNumber(words, 1, 1000000, &number))
            return fail(error, line, QStringLiteral("errors needs a count from 1"));
        step.kind = ScenarioStep::Errors;
        step.value = number;
    } else if (keyword == QLatin1String("stall")) {
        if (!takeNumber(words, 1, maxMilliseconds, &number))
            return fail(error, line, QStringLiteral("stall needs milliseconds"));
        step.kind = ScenarioStep::Stall;
        step.value = number;
    } else if (keyword == QLatin1String("unplug")) {
        if (words.size() != 1)
            return fail(error, line, QStringLiteral("unplug takes nothing"));
        step.kind = ScenarioStep::Unplug;
        // -1 means the cable stays out. A replug line right after this one overwrites it.
        step.value = -1;
    } else if (keyword == QLatin1String("replug")) {
        // Completes the unplug just before it, so the player knows at the moment of the
        // unplug when the device comes back.
        std::vector<ScenarioStep> &steps = m_blocks.back().steps;
        // A value of 0 or more shows that the unplug already has its replug, so a second one is
        // refused. Only the current block is searched: an unplug before a repeat cannot be
        // completed inside it, but one that ends an included file can be completed after the
        // include.
        if (steps.empty() || steps.back().kind != ScenarioStep::Unplug || steps.back().value >= 0)
            return fail(error, line, QStringLiteral("replug must follow unplug"));
        if (words.size() < 2 || words.size() > 3 || !takeNumber(words.mid(0, 2), 0, maxMilliseconds, &number))
            return fail(error, line, QStringLiteral("replug needs milliseconds and optionally a path"));
        steps.back().value = number;
        if (words.size() == 3)
            steps.back().bytes = words.at(2).toUtf8();
        return true;
    } else if (keyword == QLatin1String("serial")) {
        if (words.size() != 2)
            return fail(error, line, QStringLiteral("serial needs one word, or \"none\""));
        // Not a step: it holds for the whole scenario even inside a repeat, and the last one wins.
        // With "none", hasSerial is true and the text empty, which differs from having no serial
        // line.
        hasSerial = true;
        serial = words.at(1).toLower() == QLatin1String("none") ? QString() : words.at(1);
        return true;
    } else if (keyword == QLatin1String("repeat")) {
        Block block;
        block.line = line;
        if (words.size() == 2 && words.at(1).toLower() == QLatin1String("forever"))
            block.count = -1;
        else if (!takeNumber(words, 0, 1000000000, &block.count))
            return fail(error, line, QStringLiteral("repeat needs a count or \"forever\""));
        // The root block is counted in size(), so with 100 repeats open the size is 101 and the
        // next one is refused.
        if (int(m_blocks.size()) > maxRepeatDepth)
            return fail(error, line, QStringLiteral("repeats nest deeper than %1").arg(maxRepeatDepth));
        m_blocks.push_back(std::move(block));
        return true;
    } else if (keyword == QLatin1String("end")) {
        if (m_blocks.size() < 2)
            return fail(error, line, QStringLiteral("end without repeat"));
        // The block has to be popped before the push at the bottom, which then puts the Repeat
        // step into the enclosing block.
        Block block = std::move(m_blocks.back());
        m_blocks.pop_back();
        step.kind = ScenarioStep::Repeat;
        step.value = block.count;
        step.body = std::move(block.steps);
    } else if (keyword == QLatin1String("include")) {
        if (words.size() != 2)
            return fail(error, line, QStringLiteral("include needs one file name"));
        if (m_depth >= maxIncludeDepth)
            return fail(error, line, QStringLiteral("includes nest too deep"));
        // A relative name is resolved against the folder of the including file, not the working
        // directory; an absolute one is used as it is.
        const QString path = QFileInfo(QFileInfo(m_fileName).dir(), words.at(1)).filePath();
        QString text;
        QString why;
        if (!readText(path, m_budget, &text, &why))
            return fail(error, line, QStringLiteral("cannot read %1").arg(why));
        Parser nested(path, m_depth + 1, m_budget);
        std::vector<ScenarioStep> steps;
        // The nested parser has already written its own file name and line into error, so nothing
        // is added here.
        if (!nested.parse(text, &steps, error))
            return false;
        if (nested.hasSerial) {
            hasSerial = true;
            serial = nested.serial;
        }
        for (auto &s : steps)
            m_blocks.back().steps.push_back(std::move(s));
        return true;
    } else {
        return fail(error, line, QStringLiteral("unknown step \"%1\"").arg(words.first()));
    }
    m_blocks.back().steps.push_back(std::move(step));
    return true;
}

// Drives parseLine over the text. A '#' starts a comment anywhere in a line, and \s also swallows
// the carriage return of Windows line ends. After the last line, waiting modifiers and open
// repeats are errors. *out is written only on success.
bool Parser::parse(const QString &text, std::vector<ScenarioStep> *out, QString *error)
{
    m_blocks.clear();
    m_blocks.emplace_back();
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString lineText = lines.at(i);
        const int hash = lineText.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            lineText.truncate(hash);
        const QStringList words = lineText.split(space, Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (!parseLine(words, i + 1, error))
            return false;
    }
    if (!m_pendingCuts.empty() || !m_pendingCorruptions.empty())
        return fail(error, m_pendingLine, QStringLiteral("cut or corrupt with nothing after it"));
    if (m_blocks.size() > 1)
        return fail(error, m_blocks.back().line, QStringLiteral("repeat without end"));
    *out = std::move(m_blocks.front().steps);
    return true;
}

} // namespace

// Charges the text itself to the budget first, leaving the remainder for includes. A text longer
// than maxBytes leaves 0 rather than a negative budget. With no file name, messages say "scenario"
// and includes are resolved from the working directory.
bool Scenario::parse(const QString &text, const QString &fileName, Scenario *out, QString *error)
{
    qint64 budget = std::max<qint64>(0, maxBytes - text.size());
    Parser parser(fileName.isEmpty() ? QStringLiteral("scenario") : fileName, 0, &budget);
    std::vector<ScenarioStep> steps;
    if (!parser.parse(text, &steps, error))
        return false;
    out->m_steps = std::move(steps);
    out->m_hasSerial = parser.hasSerial;
    out->m_serial = parser.serial;
    return true;
}

// The budget here limits only the read of this one file; parse() works out afresh what is left for
// the includes.
bool Scenario::load(const QString &path, Scenario *out, QString *error)
{
    qint64 budget = maxBytes;
    QString text;
    if (!readText(path, &budget, &text, error))
        return false;
    return parse(text, path, out, error);
}

} // namespace VirtualInstrument
