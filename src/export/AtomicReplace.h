#pragma once

#include <QString>

// Puts a file that a library wrote elsewhere in place of a target in one
// step: a copy goes into a temporary file beside the target, which is then
// renamed over it. On any failure the target stays as it was.
class AtomicReplace
{
public:
    static bool fromFile(const QString &builtFile, const QString &target);
};
