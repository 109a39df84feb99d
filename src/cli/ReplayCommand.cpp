#include "ReplayCommand.h"

#include "CliContext.h"
#include "RecordOutput.h"
#include "SessionReplayer.h"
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
    parser.addPositionalArgument(QStringLiteral("session"), tr("A session number, or last."),
                                 QStringLiteral("SESSION|last"));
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
    if (!context.openStore(store, true))
        return Failed;
    const qint64 id = context.resolveSession(store, parser.positionalArguments().constFirst());
    if (id < 0)
        return Failed;
    RecordOutput out(context);
    if (!out.open(formatName, QString(), false))
        return Failed;
    SessionReplayer replayer;
    QObject::connect(&replayer, &SessionReplayer::updateLiveData,
                     [&](const QSharedPointer<DMMData> &d) { out.write(d, false); });
    QObject::connect(&replayer, &SessionReplayer::updateStoreData,
                     [&](const QSharedPointer<DMMData> &d) { out.write(d, true); });
    replayer.replay(store.frames(id));
    return Done;
}
