#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class CliContext;
class QCommandLineParser;
class SessionStore;

// One subcommand of orvanta-cli. A new one is a subclass registered in CliApplication.
class CliCommand
{
    Q_DECLARE_TR_FUNCTIONS(CliCommand)
public:
    // The exit codes every subcommand shares.
    enum ExitCode {
        Done = 0,
        Failed = 1,       // unknown session, unwritable output, a store that cannot be read
        Usage = 2,
        NoInstrument = 3,
        OpenFailed = 4,
        InstrumentLost = 5,
    };

    virtual ~CliCommand() = default;

    virtual QString name() const = 0;
    virtual QString summary() const = 0;
    // arguments[0] is "orvanta-cli NAME", so QCommandLineParser reads them as they are.
    virtual int run(CliContext &context, const QStringList &arguments) = 0;

protected:
    // Parses with the options every subcommand takes (--database, --help); false with the
    // exit code in *exitCode when the command should end at once.
    static bool parse(CliContext &context, QCommandLineParser &parser, const QStringList &arguments,
                      int *exitCode);
    // The SESSION|last argument of the commands that read a kept session.
    static void addSessionArgument(QCommandLineParser &parser);
    // Opens the store and finds the session that argument names; -1 after a message.
    static qint64 openSession(CliContext &context, const QCommandLineParser &parser, SessionStore &store);
};
