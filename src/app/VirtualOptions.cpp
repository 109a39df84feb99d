#include "VirtualOptions.h"

#include "VirtualInstrument.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

bool VirtualOptions::apply(const QStringList &arguments, int *exitCode)
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Orvanta against the virtual instrument. Press Start in the window to open the "
        "instrument; it then plays its scenario from the beginning."));
    parser.addHelpOption();
    const QCommandLineOption scenario(
        QStringLiteral("scenario"),
        QStringLiteral("Built-in scenario name (see --list-scenarios) or scenario file. "
                       "Default: the demonstration walking through every mode."),
        QStringLiteral("name-or-file"));
    const QCommandLineOption instruments(
        QStringLiteral("instruments"),
        QStringLiteral("Number of instruments attached, 0 to %1 (default 1).")
            .arg(VirtualInstrument::maxInstruments),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption list(QStringLiteral("list-scenarios"),
                                  QStringLiteral("Print the built-in scenarios and exit."));
    parser.addOption(scenario);
    parser.addOption(instruments);
    parser.addOption(list);

    if (!parser.parse(arguments)) {
        err << parser.errorText() << "\n";
        *exitCode = 2;
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        *exitCode = 0;
        return false;
    }
    if (parser.isSet(list)) {
        const QStringList names = VirtualInstrument::builtinScenarios();
        for (const QString &name : names)
            out << name << "\n";
        *exitCode = 0;
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "unexpected argument: " << parser.positionalArguments().first() << "\n";
        *exitCode = 2;
        return false;
    }

    bool countOk = false;
    const int count = parser.value(instruments).toInt(&countOk);
    if (!countOk || count < 0 || count > VirtualInstrument::maxInstruments) {
        err << "--instruments takes a number from 0 to " << VirtualInstrument::maxInstruments
            << "\n";
        *exitCode = 2;
        return false;
    }
    VirtualInstrument::setInstrumentCount(count);

    QString error;
    bool loaded = true;
    if (!parser.isSet(scenario)) {
        VirtualInstrument::useBuiltinDemo();
    } else {
        const QString value = parser.value(scenario);
        const QStringList builtins = VirtualInstrument::builtinScenarios();
        if (builtins.contains(value))
            loaded = VirtualInstrument::useBuiltinScenario(value, &error);
        else if (builtins.contains(value + QStringLiteral(".scn")))
            loaded = VirtualInstrument::useBuiltinScenario(value + QStringLiteral(".scn"), &error);
        else if (QFileInfo::exists(value)) // a folder or a device is refused by the loader, saying why
            loaded = VirtualInstrument::useScenarioFile(value, &error);
        else {
            loaded = false;
            error = QStringLiteral("no built-in scenario or file named \"%1\"").arg(value);
        }
    }
    if (!loaded) {
        err << "orvanta-virtual: " << error << "\n";
        *exitCode = 2;
        return false;
    }
    return true;
}
