/*
 * Reads a kept session back in chunks, decodes it and prints the records through the same
 * RecordOutput that record uses. Both commands therefore share numbering, formats and the rule for
 * skipped records. The output is always standard output, so no finish() is needed.
 */
#include "ReplayCommand.h"

#include "CliContext.h"
#include "RecordOutput.h"
#include "SessionRecordReader.h"
#include "SessionStore.h"

#include <QCommandLineParser>

QString ReplayCommand::summary() const
{
    return tr("Decodes the frames of a session again and prints one line per record, as record does.");
}

int ReplayCommand::run(CliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    addSessionArgument(parser);
    const QCommandLineOption format(QStringLiteral("format"), tr("jsonl (default) or csv."), QStringLiteral("FORMAT"),
                                    QStringLiteral("jsonl"));
    parser.addOption(format);
    int code = Done;
    if (!parse(context, parser, arguments, &code))
        return code;
    if (parser.positionalArguments().size() != 1) {
        context.fail(tr("replay needs one session: a number or last."));
        return Usage;
    }
    const QString formatName = parser.value(format);
    if (formatName != QLatin1String("jsonl") && formatName != QLatin1String("csv")) {
        context.fail(tr("--format is jsonl or csv."));
        return Usage;
    }
    SessionStore store;
    const qint64 id = openSession(context, parser, store);
    if (id < 0)
        return Failed;
    RecordOutput out(context);
    // The empty file name selects standard output; for csv this call already prints the header
    // line.
    if (!out.open(formatName, QString(), false))
        return Failed;
    // A chunk at a time, so a session of any length replays without being held.
    SessionRecordReader reader(store, id, false);
    QVector<SessionRecordReader::Record> records;
    // next() returns false both at the end of the session and after an error, so failed() has to
    // be asked once the loop is over.
    while (reader.next(records)) {
        for (const SessionRecordReader::Record &r : qAsConst(records))
            out.write(r.data, r.stored);
    }
    if (reader.failed()) {
        // Lines printed before the error stay in the output; only the exit code and the message
        // show that the replay is incomplete.
        context.failRead(store, id);
        return Failed;
    }
    return Done;
}
