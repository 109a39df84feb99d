/*
 * Storage common to both pools: appending and clearing work on the shared list under the mutex,
 * while choosing the next command is left to the subclasses.
 */
#include "CommandPool.h"

#include <QMetaType>
#include <QMutexLocker>
#include <utility>

CommandPool::CommandPool(QObject* parent) : QObject(parent)
{
    // The pump's nextCommand signal is queued between threads.
    qRegisterMetaType<QSharedPointer<Command>>("QSharedPointer<Command>");
}

CommandPool::~CommandPool() = default;

int CommandPool::add(QSharedPointer<Command> command)
{
    QMutexLocker lock(&m_mutex);
    m_commands.append(std::move(command));
    return m_commands.size();
}

void CommandPool::reset()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}
