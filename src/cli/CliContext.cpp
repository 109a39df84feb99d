/*
 * Holds the store path chosen on the command line and turns user input into an open store and a
 * session id. Results go to standard output and messages to standard error, so piped records stay
 * free of diagnostics. Functions that can fail print their own message, and callers only pass on
 * an exit code.
 */
#include "CliContext.h"

#include "SessionStore.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

CliContext::CliContext() = default;

QString CliContext::database() const
{
    // An empty path counts as not set, so "--database=" selects the default store.
    return m_database.isEmpty() ? defaultDatabase() : m_database;
}

QString CliContext::defaultDatabase() const
{
    return QDir::toNativeSeparators(SessionStore::defaultPath());
}

void CliContext::setDatabase(const QString &path)
{
    m_database = path;
}

bool CliContext::openStore(SessionStore &store, bool mustExist)
{
    const QString path = database();
    if (mustExist && !QFileInfo::exists(path)) {
        fail(tr("There is no store at %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!store.open(path)) {
        fail(store.errorString());
        return false;
    }
    return true;
}

qint64 CliContext::resolveSession(SessionStore &store, const QString &name)
{
    if (name == QLatin1String("last")) {
        const qint64 id = store.lastSessionId();
        if (id < 0)
            fail(tr("The store holds no session yet."));
        return id;
    }
    bool ok = false;
    const qint64 id = name.toLongLong(&ok);
    // The order matters: the store is asked only for a number that parsed and is not negative.
    if (!ok || id < 0 || !store.session(id).isValid()) {
        fail(tr("There is no session \"%1\".").arg(name));
        return -1;
    }
    return id;
}

void CliContext::failRead(const SessionStore &store, qint64 sessionId)
{
    const QString why = store.errorString();
    fail(why.isEmpty() ? tr("Session %1 could not be read back in full.").arg(sessionId) : why);
}

void CliContext::out(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushed on each call, so a program reading from a pipe gets a record when it is written, not
    // when a buffer fills.
    std::fflush(stdout);
}

void CliContext::fail(const QString &message)
{
    // simplified() turns line breaks inside a message into spaces, which keeps it to one line.
    const QByteArray line = QStringLiteral("orvanta-cli: %1\n").arg(message.simplified()).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void CliContext::warn(const QString &message)
{
    fail(message);
}
