/*
 * A queue whose head is read without being removed, so the next and the current command are the
 * same one.
 */
#include "OnceCommandPool.h"

#include <QMutexLocker>

OnceCommandPool::OnceCommandPool(QObject* parent) : CommandPool(parent) {}

QSharedPointer<Command> OnceCommandPool::getNextCommand()
{
    QMutexLocker lock(&m_mutex);
    return m_commands.isEmpty() ? QSharedPointer<Command>() : m_commands.first();
}

QSharedPointer<Command> OnceCommandPool::getCurrentCommand()
{
    return getNextCommand();
}

void OnceCommandPool::removeFirstCommand()
{
    QMutexLocker lock(&m_mutex);
    // A reset() may have emptied the pool since the head was read.
    if (!m_commands.isEmpty())
        m_commands.removeFirst();
}
