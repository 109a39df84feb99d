/*
 * Keeps the state shared with the waiting loop: the answer and the pause flag are atomics, and of
 * the methods here only response() takes the mutex and wakes the waiter.
 */
#include "Pump.h"

#include <QMutexLocker>

Pump::Pump(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<Pump::PoolMode>("Pump::PoolMode");
}

Pump::~Pump() = default;

void Pump::response(Pump::ResponseResult result)
{
    QMutexLocker lock(&m_mutex);
    if (m_result.load() != rrStop)
        m_result.store(result);
    m_condition.wakeAll();
}

Pump::ResponseResult Pump::result() const
{
    return m_result.load();
}

void Pump::setResult(const Pump::ResponseResult& result)
{
    m_result.store(result);
}

bool Pump::pause() const
{
    return m_pause.load();
}

void Pump::setPause(bool pause)
{
    m_pause.store(pause);
}
