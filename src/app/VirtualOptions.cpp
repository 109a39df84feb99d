/*
 * Adds the virtual instrument's options to a command line and later turns their parsed values into
 * the instrument's set-up. Construction must come before the line is parsed and apply() after it,
 * before the window opens. A listing or a bad value ends the program through the exit code handed
 * back.
 */
#include "VirtualOptions.h"

#include "CommandLine.h"
#include "VirtualInstrument.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

// The line is used only during construction and is not kept; apply() is given it again.
VirtualOptions::VirtualOptions(CommandLine *line)
    : m_scenario(QStringLiteral("scenario"),
                 QStringLiteral("Built-in scenario name (see --list-scenarios) or scenario file. "
                                "Default: the demonstration walking through every mode."),
                 QStringLiteral("name-or-file"))
    , m_instruments(QStringLiteral("instruments"),
                    QStringLiteral("Number of instruments attached, 0 to %1 (default 1).")
                        .arg(VirtualInstrument::maxInstruments),
                    QStringLiteral("n"), QStringLiteral("1"))
    , m_list(QStringLiteral("list-scenarios"), QStringLiteral("Print the built-in scenarios and exit."))
{
    line->setDescription(QStringLiteral(
        "Orvanta against the virtual instrument. Press Start in the window to open the "
        "instrument; it then plays its scenario from the beginning."));
    line->addOption(m_scenario);
    line->addOption(m_instruments);
    line->addOption(m_list);
}

QStringList VirtualOptions::printingNames()
{
    return {QStringLiteral("list-scenarios")};
}

bool VirtualOptions::apply(const CommandLine &line, int *exitCode) const
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    // Handled first, so the listing works even beside a bad instrument count or scenario.
    if (line.isSet(m_list)) {
        const QStringList names = VirtualInstrument::builtinScenarios();
        for (const QString &name : names)
            out << name << "\n";
        *exitCode = 0;
        return false;
    }

    bool countOk = false;
    const int count = line.value(m_instruments).toInt(&countOk);
    // countOk is needed because toInt() returns 0 for text such as "abc", and 0 is a valid count.
    // An absent option passes with its default of "1".
    if (!countOk || count < 0 || count > VirtualInstrument::maxInstruments) {
        err << "--instruments takes a number from 0 to " << VirtualInstrument::maxInstruments
            << "\n";
        *exitCode = 2;
        return false;
    }
    VirtualInstrument::setInstrumentCount(count);

    QString error;
    bool loaded = true;
    if (!line.isSet(m_scenario)) {
        VirtualInstrument::useBuiltinDemo();
    } else {
        const QString value = line.value(m_scenario);
        const QStringList builtins = VirtualInstrument::builtinScenarios();
        // Built-in names win over files, first as typed and then with the suffix: "demo" also
        // finds a built-in "demo.scn". A file with the same name as a built-in can still be
        // reached by a path such as "./demo.scn".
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
    // *exitCode is left untouched on success.
    return true;
}
