#pragma once

#include <QString>

class QSqlDatabase;

// The layout of the store file and the steps from each earlier layout to the current
// one. The version lives in PRAGMA user_version: 0 is an empty file.
class StoreSchema
{
public:
    static int currentVersion();

    // Brings the file to the current version, one step per transaction. A file written
    // by a newer program is refused rather than touched.
    static bool migrate(QSqlDatabase &db, QString *error);

    static int version(QSqlDatabase &db);

    // The statements of one step (from version `from` to from + 1), also used by the
    // tests to build a file as an older program left it.
    static QStringList steps(int from);
};
