#include "LoopCommandPool.h"

#include <QMutexLocker>

LoopCommandPool::LoopCommandPool(QObject* parent) : CommandPool(parent) {}

QSharedPointer<Command> LoopCommandPool::getNextCommand()
{
    QMutexLocker lock(&m_mutex);
    if (m_commands.isEmpty()) {
        m_position = -1;
        return {};
    }
    int next = m_position + 1;
    if (next >= m_commands.size())
        next = 0;
    m_position = next;
    return m_commands.at(next);
}

QSharedPointer<Command> LoopCommandPool::getCurrentCommand()
{
    QMutexLocker lock(&m_mutex);
    if (m_position >= 0 && m_position < m_commands.size())
        return m_commands.at(m_position);
    return {};
}

void LoopCommandPool::reset()
{
    CommandPool::reset();
    // A getNextCommand() between the two locked sections finds the pool empty and sets -1
    // itself, so the gap does no harm.
    QMutexLocker lock(&m_mutex);
    m_position = -1;
}
