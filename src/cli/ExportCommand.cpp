#include "ExportCommand.h"

#include "CliContext.h"
#include "RecordOutput.h"
#include "SessionRecordReader.h"
#include "SessionStore.h"

#include <QCommandLineParser>
#include <QFileInfo>

QString ExportCommand::summary() const
{
    return tr("Writes the records of a session that became table rows into a file: JSON Lines, "
              "CSV for analysis or a spreadsheet.");
}

int ExportCommand::run(CliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    parser.addPositionalArgument(QStringLiteral("session"), tr("A session number, or last."),
                                 QStringLiteral("SESSION|last"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    tr("jsonl, csv or xlsx (default: from the output's suffix)."),
                                    QStringLiteral("FORMAT"));
    const QCommandLineOption output(QStringLiteral("output"), tr("The file to write."), QStringLiteral("FILE"));
    const QCommandLineOption allFrames(QStringLiteral("all-frames"),
                                       tr("Every frame's record, also those that did not become table rows."));
    parser.addOptions({format, output, allFrames});
    int code = Done;
    if (!parse(context, parser, arguments, &code))
        return code;
    if (parser.positionalArguments().size() != 1) {
        context.fail(tr("export needs one session: a number or last."));
        return Usage;
    }
    if (!parser.isSet(output) || parser.value(output).isEmpty()) {
        context.fail(tr("export needs --output FILE."));
        return Usage;
    }
    const QString fileName = parser.value(output);
    const QString formatName = parser.isSet(format) ? parser.value(format) : QFileInfo(fileName).suffix().toLower();
    RecordFileWriter::Format parsed;
    if (!RecordFileWriter::formatFromName(formatName, &parsed)) {
        context.fail(tr("--format is jsonl, csv or xlsx."));
        return Usage;
    }
    SessionStore store;
    if (!context.openStore(store, true))
        return Failed;
    const qint64 id = context.resolveSession(store, parser.positionalArguments().constFirst());
    if (id < 0)
        return Failed;
    RecordOutput out(context);
    if (!out.open(formatName, fileName, true))
        return Failed;
    // A chunk of frames at a time: a session of any length is written as it is read.
    SessionRecordReader reader(store, id, !parser.isSet(allFrames));
    QVector<SessionRecordReader::Record> records;
    while (reader.next(records)) {
        for (const SessionRecordReader::Record &record : qAsConst(records))
            out.write(record.data, record.stored);
    }
    if (reader.failed()) {
        context.fail(tr("Session %1 cannot be read: %2").arg(id).arg(store.errorString()));
        return Failed;
    }
    if (!out.finish())
        return Failed;
    if (out.sheetCount() > 1) {
        context.warn(tr("%1 records are more than one sheet holds: %2 continues on %3 sheets.")
                         .arg(out.count())
                         .arg(fileName)
                         .arg(out.sheetCount()));
    }
    return Done;
}
