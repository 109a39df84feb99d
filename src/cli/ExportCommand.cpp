/*
 * Checks the whole command line, opens the session's store, and leaves reading and writing to
 * SessionExport. Argument errors end with Usage before the store is touched, while an unknown
 * session or a failed write ends with Failed. The file format comes from --format or, without it,
 * from the output name.
 */
#include "ExportCommand.h"

#include "CliContext.h"
#include "RecordFileWriter.h"
#include "SessionExport.h"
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
    addSessionArgument(parser);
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
    // Only the suffix is lowercased: "run.CSV" gives "csv", while a --format value is passed on as
    // typed.
    const QString formatName = parser.isSet(format) ? parser.value(format) : QFileInfo(fileName).suffix().toLower();
    RecordFileWriter::Format parsed;
    if (!RecordFileWriter::formatFromName(formatName, &parsed)) {
        context.fail(tr("--format is jsonl, csv or xlsx."));
        return Usage;
    }
    SessionStore store;
    // openSession() has already printed the reason when it returns a negative id, so nothing is
    // added here.
    const qint64 id = openSession(context, parser, store);
    if (id < 0)
        return Failed;
    // Written as the session is read back, a chunk of frames at a time.
    RecordFileWriter writer;
    ExportProgress quiet;
    QString error;
    // The third argument is the inverse of --all-frames: without the option it is true and limits
    // the export to table rows.
    const ExportStatus status = SessionExport::write(store, id, !parser.isSet(allFrames), writer, fileName,
                                                     parsed, quiet, &error);
    if (!status.ok()) {
        context.fail(error);
        return Failed;
    }
    // Running over onto further sheets loses no success: the user is told on standard error and
    // the exit code stays Done.
    if (status.sheets > 1) {
        context.warn(tr("%1 records are more than one sheet holds: %2 continues on %3 sheets.")
                         .arg(status.rows)
                         .arg(fileName)
                         .arg(status.sheets));
    }
    return Done;
}
