#pragma once

#include <QString>

// Where the user manual lies: a folder beside the program, named for the
// language, holding Lumetto.pdf.
class UserManual
{
public:
    static QString path(const QString &language);
    static QString path(const QString &applicationDir, const QString &language);
};
