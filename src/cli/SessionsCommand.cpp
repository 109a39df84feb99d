/*
 * Prints the store's sessions as a tab-separated table: a fixed header line, then one line per
 * session in the order the store returns them. Arguments are checked before the store is opened,
 * so a usage error never touches it. Times are kept in milliseconds and turned into local ISO text
 * and seconds only on output.
 */
#include "SessionsCommand.h"

#include "CliContext.h"
#include "DMMData.h"
#include "SessionStore.h"

#include <QCommandLineParser>
#include <QDateTime>

QString SessionsCommand::summary() const
{
    return tr("Lists the recorded sessions: number, start, duration, device, serial number, frames, "
              "table rows per mode, note.");
}

int SessionsCommand::run(CliContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(summary());
    int code = Done;
    // parse() decides the exit code when it stops the command; code starts as Done, so it counts
    // as success unless parse() changes it.
    if (!parse(context, parser, arguments, &code))
        return code;
    if (!parser.positionalArguments().isEmpty()) {
        context.fail(tr("sessions takes no arguments."));
        return Usage;
    }
    SessionStore store;
    if (!context.openStore(store, true))
        return Failed;
    const QVector<SessionInfo> list = store.sessions();
    context.out("id\tstart\tduration_s\tdevice\tserial\tframes\trows\tnote\n");
    for (const SessionInfo &s : list) {
        // A negative endedMs means no recorded end, so the last frame stands in, but never earlier
        // than the start. Started at 10000 with the last frame at 12500 gives 2.5 s; with
        // lastFrameMs 0 it gives 0.0, not a negative duration.
        const qint64 end = s.endedMs >= 0 ? s.endedMs : qMax(s.lastFrameMs, s.startedMs);
        QStringList rows;
        for (auto it = s.rowsPerMode.cbegin(); it != s.rowsPerMode.cend(); ++it)
            rows << QStringLiteral("%1=%2").arg(DMMData::modeText(DMMData::DataMode(it.key()))).arg(it.value());
        // simplified() folds tabs and line breaks in the note into single spaces, which keeps each
        // session on one line with eight columns.
        const QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
                                 .arg(s.id)
                                 .arg(QDateTime::fromMSecsSinceEpoch(s.startedMs).toString(Qt::ISODate))
                                 .arg(double(end - s.startedMs) / 1000.0, 0, 'f', 1)
                                 .arg(s.devicePath, s.serial)
                                 .arg(s.frameCount)
                                 .arg(rows.isEmpty() ? QStringLiteral("-") : rows.join(QLatin1Char(' ')))
                                 .arg(s.note.simplified());
        context.out(line.toUtf8());
    }
    return Done;
}
