/*
 * Reads the options that stand before the command's name, then hands everything after that name to
 * the matching subcommand. The constructor fills the list of commands, and both the help text and
 * the lookup walk that same list, so a command added there shows up in both. One CliContext lives
 * for the length of run() and carries the chosen store to the subcommand. The subcommand's return
 * value becomes the exit code unchanged.
 */
#include "CliApplication.h"

#include "CaptureScenarioCommand.h"
#include "CliContext.h"
#include "DevicesCommand.h"
#include "ExportCommand.h"
#include "RecordCommand.h"
#include "ReplayCommand.h"
#include "ReportCommand.h"
#include "SessionsCommand.h"

CliApplication::CliApplication()
{
    // The order here is the order in the help text. Names must differ, since the lookup stops at
    // the first match.
    add(std::make_unique<DevicesCommand>());
    add(std::make_unique<RecordCommand>());
    add(std::make_unique<SessionsCommand>());
    add(std::make_unique<ExportCommand>());
    add(std::make_unique<ReplayCommand>());
    add(std::make_unique<CaptureScenarioCommand>());
    add(std::make_unique<ReportCommand>());
}

CliApplication::~CliApplication() = default;

void CliApplication::add(std::unique_ptr<CliCommand> command)
{
    m_commands.push_back(std::move(command));
}

QString CliApplication::help() const
{
    QString text = tr("Usage: orvanta-cli [--database FILE] COMMAND [options]\n"
                      "Records from the insulation-resistance tester and reads the store back.\n\n"
                      "Commands:\n");
    // The negative width pads on the right: "capture-scenario" has 16 characters, so 17 columns
    // keep the summaries aligned. A longer name would push its own summary out of line.
    for (const auto &command : m_commands)
        text += QStringLiteral("  %1  %2\n").arg(command->name(), -17).arg(command->summary());
    text += tr("\n\"orvanta-cli COMMAND --help\" describes a command's options.\n"
               "Exit codes: 0 done, 1 failed, 2 usage, 3 no instrument, 4 open failed, 5 instrument lost.\n");
    return text;
}

int CliApplication::run(const QStringList &arguments)
{
    CliContext context;
    QString program = arguments.value(0, QStringLiteral("orvanta-cli"));
    int i = 1;
    for (; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--database")) {
            if (i + 1 >= arguments.size()) {
                context.fail(tr("--database needs a file."));
                return CliCommand::Usage;
            }
            // The increment consumes the file name too, so it is not taken for the command on the
            // next pass.
            context.setDatabase(arguments.at(++i));
        } else if (arg.startsWith(QLatin1String("--database="))) {
            // "--database=" is 11 characters long, so "--database=a.db" leaves "a.db".
            context.setDatabase(arg.mid(11));
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            context.out(help().toUtf8());
            return CliCommand::Done;
        } else if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            context.out(QStringLiteral("orvanta-cli %1\n").arg(QCoreApplication::applicationVersion()).toUtf8());
            return CliCommand::Done;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            context.fail(tr("Unknown option \"%1\"; see orvanta-cli --help.").arg(arg));
            return CliCommand::Usage;
        } else {
            break;
        }
    }
    if (i >= arguments.size()) {
        context.fail(tr("A command is needed; see orvanta-cli --help."));
        return CliCommand::Usage;
    }
    const QString &name = arguments.at(i);
    for (const auto &command : m_commands) {
        if (command->name() == name) {
            // QCommandLineParser skips the first element as the program's name and shows it in the
            // usage line. Joining program and command there keeps the command out of the
            // positional arguments.
            QStringList rest{program + QLatin1Char(' ') + name};
            rest += arguments.mid(i + 1);
            return command->run(context, rest);
        }
    }
    context.fail(tr("Unknown command \"%1\"; see orvanta-cli --help.").arg(name));
    return CliCommand::Usage;
}
