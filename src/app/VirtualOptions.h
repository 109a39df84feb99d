#pragma once

#include <QStringList>

// Command line of orvanta-virtual, the program built against the virtual instrument
// instead of hidapi. The real program takes no options at all.
//
//   orvanta-virtual                        one instrument playing the demonstration
//   orvanta-virtual --scenario NAME|FILE   a built-in scenario by name, or a scenario file
//   orvanta-virtual --instruments N        N instruments attached (0 to 16), so the device
//                                          chooser appears from 2 on
//   orvanta-virtual --list-scenarios       print the built-in scenario names and exit
class VirtualOptions
{
public:
    // Sets the virtual instrument up from the arguments. Returns false when the program
    // should end at once (help, listing, or a bad argument), with *exitCode set.
    static bool apply(const QStringList &arguments, int *exitCode);
};
