#pragma once

#include <QCommandLineOption>
#include <QStringList>

class CommandLine;

// Options of orvanta-virtual, the program built against the virtual instrument instead of
// hidapi; the real program has none of them.
//
//   orvanta-virtual --scenario NAME|FILE   a built-in scenario by name, or a scenario file
//   orvanta-virtual --instruments N        N instruments attached (0 to 16), so the device
//                                          chooser appears from 2 on
//   orvanta-virtual --list-scenarios       print the built-in scenario names and exit
class VirtualOptions
{
public:
    // Adds the options to the program's command line.
    explicit VirtualOptions(CommandLine *line);
    // The options that only print something, for CommandLine::printsOnly().
    static QStringList printingNames();

    // Sets the virtual instrument up from the parsed line. Returns false when the program
    // should end at once (a listing, or a bad value), with *exitCode set.
    bool apply(const CommandLine &line, int *exitCode) const;

private:
    QCommandLineOption m_scenario;
    QCommandLineOption m_instruments;
    QCommandLineOption m_list;
};
