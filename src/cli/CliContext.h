#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

class SessionStore;

// What the subcommands share: the store's file, the output streams and the naming of
// sessions on the command line.
class CliContext
{
    Q_DECLARE_TR_FUNCTIONS(CliContext)
public:
    CliContext();

    QString database() const;
    QString defaultDatabase() const;
    void setDatabase(const QString &path);

    // Opens the store; with mustExist, a missing file is an error rather than a new store.
    bool openStore(SessionStore &store, bool mustExist);
    // "last" or a session number; -1 with a message when there is no such session.
    qint64 resolveSession(SessionStore &store, const QString &name);

    // A session's frames that could not be read back: the store's reason, or a plain one.
    void failRead(const SessionStore &store, qint64 sessionId);

    void out(const QByteArray &bytes);
    // One line on stderr, prefixed with the program's name.
    void fail(const QString &message);
    void warn(const QString &message);

private:
    QString m_database;
};
