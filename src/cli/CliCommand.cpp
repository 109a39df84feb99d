/*
 * Gives the subcommands their common steps: parsing with the shared options, declaring the session
 * argument, and opening the store it refers to. A command adds its own options first, calls
 * parse(), checks the number of positional arguments and only then calls openSession().
 */
#include "CliCommand.h"

#include "CliContext.h"
#include "SessionStore.h"

#include <QCommandLineParser>

bool CliCommand::parse(CliContext &context, QCommandLineParser &parser, const QStringList &arguments,
                       int *exitCode)
{
    const QCommandLineOption database(QStringLiteral("database"),
                                      tr("The store to use instead of %1.").arg(context.defaultDatabase()),
                                      QStringLiteral("FILE"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, tr("Shows this help."));
    parser.addOption(database);
    parser.addOption(help);
    if (!parser.parse(arguments)) {
        context.fail(parser.errorText());
        *exitCode = Usage;
        return false;
    }
    if (parser.isSet(help)) {
        context.out(parser.helpText().toUtf8());
        *exitCode = Done;
        return false;
    }
    // Runs after the options before the command were read, so a --database given after the
    // command's name replaces an earlier one.
    if (parser.isSet(database))
        context.setDatabase(parser.value(database));
    return true;
}

void CliCommand::addSessionArgument(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("session"), tr("A session number, or last."),
                                 QStringLiteral("SESSION|last"));
}

qint64 CliCommand::openSession(CliContext &context, const QCommandLineParser &parser, SessionStore &store)
{
    if (!context.openStore(store, true))
        return -1;
    // constFirst() needs a non-empty list, so the caller must have checked that the argument is
    // there.
    return context.resolveSession(store, parser.positionalArguments().constFirst());
}
