// orvanta-cli: recording and the store from the command line, no display needed.

#include "CliApplication.h"
#include "LocalZone.h"
#include "Startup.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <memory>

#include <unistd.h>
#include <QTranslator>

#ifdef ORVANTA_VIRTUAL_INSTRUMENT
#include "VirtualInstrument.h"

#include <cstdio>

namespace {

// The build against the virtual instrument takes its setup first:
//   orvanta-cli-virtual [--scenario NAME|FILE] [--instruments N] COMMAND ...
bool setUpVirtualInstrument(QStringList &arguments)
{
    VirtualInstrument::useBuiltinDemo();
    while (arguments.size() > 2) {
        const QString option = arguments.at(1);
        if (option != QLatin1String("--scenario") && option != QLatin1String("--instruments"))
            break;
        const QString value = arguments.at(2);
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
        QString error;
        if (option == QLatin1String("--instruments")) {
            VirtualInstrument::setInstrumentCount(value.toInt());
        } else if (!VirtualInstrument::builtinScenarios().contains(value)
                       ? !VirtualInstrument::useScenarioFile(value, &error)
                       : !VirtualInstrument::useBuiltinScenario(value, &error)) {
            std::fprintf(stderr, "orvanta-cli: %s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

} // namespace
#endif

namespace {

// The link and the transport talk to the debug stream; a command-line tool keeps its
// standard error for what the user must know.
void quietDebug(QtMsgType type, const QMessageLogContext & /*context*/, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "orvanta-cli: %s\n", qPrintable(message));
}

} // namespace

namespace {

// The command word: the first argument that is neither an option nor an option's value.
bool commandIs(int argc, char *argv[], const char *name)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--database" || arg == "--scenario" || arg == "--instruments") {
            ++i;
            continue;
        }
        if (!arg.startsWith('-'))
            return arg == name;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread: every record's time is a local one (see LocalZone).
    LocalZone::pinSystemZone();
    // The report draws its PDF with Qt's painter, which needs the GUI application (on the
    // offscreen platform: no display); the other commands stay as quiet as before.
    std::unique_ptr<QCoreApplication> application;
    if (commandIs(argc, argv, "report")) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Without a session (cron, ssh) the platform asks for a private runtime folder.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString dir = QDir::temp().filePath(QStringLiteral("orvanta-runtime-%1").arg(getuid()));
            QDir().mkpath(dir);
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
        }
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("orvanta"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION));
    if (qEnvironmentVariableIsEmpty("ORVANTA_CLI_DEBUG"))
        qInstallMessageHandler(quietDebug);

    // Messages in the language the program was set to, like the window's.
    QTranslator ownTranslator;
    QTranslator frameworkTranslator;
    applyLanguage(getLanguage(), &ownTranslator, &frameworkTranslator);

    QStringList arguments = QCoreApplication::arguments();
#ifdef ORVANTA_VIRTUAL_INSTRUMENT
    if (!setUpVirtualInstrument(arguments))
        return 2;
#endif
    CliApplication cli;
    return cli.run(arguments);
}
