#pragma once

#include <QString>

// Opens a file with the desktop's default application for its type, as the
// shell's "open" verb does.
class ShellOpen
{
public:
    // True when the request was handed to the desktop; whether an
    // application then shows the file is not known.
    static bool open(const QString &file);
};
