/*
 * Runs the release loop over two pools. start() only clears old state; doRun() is the loop itself
 * and blocks the thread it is called on. A normal pass takes the head of the once pool, or the
 * next command of the loop pool when that one is empty, emits it and waits on m_condition until
 * response() or stop() wakes it or the command's time-out passes. m_result carries both the answer
 * and the stop request, and response() cannot replace rrStop.
 */
#include "CommandPump.h"

#include "LoopCommandPool.h"
#include "OnceCommandPool.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>

#include <utility>

#ifndef TASKWHEEL_LIBRARY_BEHAVIOUR
namespace {
// Off unless asked for (QT_LOGGING_RULES="orvanta.scheduler.debug=true"): a reset happens
// on every open and close, which is routine, not news.
Q_LOGGING_CATEGORY(lcScheduler, "orvanta.scheduler", QtInfoMsg)
} // namespace
#endif

CommandPump::CommandPump(int interval, QObject* parent)
    : Pump(parent),
      m_interval(interval),
      m_oncePool(new OnceCommandPool(nullptr)),
      m_loopPool(new LoopCommandPool(nullptr))
{
}

CommandPump::~CommandPump()
{
    // This only requests the end. The loop must have left doRun() before the pools below are
    // deleted, since it reads them on its own thread.
    stop();
    delete m_oncePool;
    delete m_loopPool;
}

bool CommandPump::start()
{
    if (m_isRunning.load())
        return false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_result.load() == rrStop)
            m_result.store(rrNone);
    }
    m_pause.store(false);
    m_isRunning.store(true);
    return true;
}

void CommandPump::stop()
{
    if (!m_isRunning.load())
        return;
    {
        // Stored and woken under the mutex, so a stop cannot slip in between the loop's check for
        // rrStop and its wait, where the wake-up would be lost.
        QMutexLocker lock(&m_mutex);
        m_result.store(rrStop);
        m_condition.wakeAll();
    }
    m_isRunning.store(false);
}

void CommandPump::reset()
{
#ifndef TASKWHEEL_LIBRARY_BEHAVIOUR
    qCDebug(lcScheduler, "CommandPump::reset() ==========================================");
#endif
    m_oncePool->reset();
    m_loopPool->reset();
}

void CommandPump::add(QSharedPointer<Command> command, Pump::PoolMode mode)
{
    switch (mode) {
    case pmOnce:
        m_oncePool->add(std::move(command));
        break;
    case pmLoop:
        m_loopPool->add(std::move(command));
        break;
    }
}

OnceCommandPool* CommandPump::oncePool() const
{
    return m_oncePool;
}

LoopCommandPool* CommandPump::loopPool() const
{
    return m_loopPool;
}

int CommandPump::interval() const
{
    return m_interval.load();
}

void CommandPump::setInterval(int interval)
{
    m_interval.store(interval);
}

bool CommandPump::resetNext() const
{
    return m_resetNext.load();
}

void CommandPump::setResetNext(bool resetNext)
{
    m_resetNext.store(resetNext);
}

bool CommandPump::isRunning() const
{
    return m_isRunning.load();
}

void CommandPump::setIsRunning(bool isRunning)
{
    m_isRunning.store(isRunning);
}

int CommandPump::getRetryNum() const
{
    return m_retryNum.load();
}

void CommandPump::setRetryNum(int retryNum)
{
    m_retryNum.store(retryNum);
}

bool CommandPump::stopPending() const
{
    return m_result.load() == rrStop;
}

void CommandPump::sleepInterval(int interval) const
{
    if (interval > 0)
        QThread::msleep(static_cast<unsigned long>(interval));
}

void CommandPump::doRun()
{
    bool stopAtOnce = false;
    {
        // A stop() that came after start() but before this point must still count.
        QMutexLocker lock(&m_mutex);
        stopAtOnce = m_result.load() == rrStop;
        if (!stopAtOnce)
            m_result.store(rrNone);
    }
    emit started();
    if (stopAtOnce) {
        emit stoped();
        return;
    }

    // Misses in a row for the held command; 0 lets the next pass fetch a new one. With m_retryNum
    // at 3, misses 1 and 2 resend the same command and the third ends the loop.
    int failures = 0;
    QSharedPointer<Command> held;
    bool heldFromOnce = false;

    for (;;) {
        const int interval = m_interval.load();

        if (m_pause.load()) {
            sleepInterval(interval);
            if (stopPending())
                break;
            continue;
        }

        // Taken in one step, so a request made while the reset runs is kept for the next pass.
        if (m_resetNext.exchange(false)) {
            reset();
            sleepInterval(interval);
            if (stopPending())
                break;
            continue;
        }

        const bool firstAttempt = failures == 0;
        if (firstAttempt) {
            held = m_oncePool->getNextCommand();
            heldFromOnce = !held.isNull();
            if (!held)
                held = m_loopPool->getNextCommand();
        }

        if (held) {
            // Held through the emit, so a receiver must not call response() directly from the
            // signal: it would block on this mutex.
            QMutexLocker lock(&m_mutex);
            // Never overwrite a pending stop with rrWaiting.
            if (m_result.load() == rrStop)
                break;
            m_result.store(rrWaiting);
            // Emitted under the mutex: no answer can be stored before the wait begins.
            emit nextCommand(held);
            const bool woken =
                m_condition.wait(&m_mutex, static_cast<unsigned long>(held->timeout()));
            const ResponseResult answer = m_result.load();
            // The mutex is not recursive and the give-up branch locks it again, so it must be free
            // by then.
            lock.unlock();

            // A stop that races with the time-out still ends the loop quietly.
            if (answer == rrStop)
                break;
#ifdef TASKWHEEL_LIBRARY_BEHAVIOUR
            const bool answered = woken;
#else
            // An answer other than rrSuccess counts as a miss, just like a time-out.
            const bool answered = woken && answer == rrSuccess;
#endif
            if (answered) {
                failures = 0;
            } else if (++failures >= m_retryNum.load()) {
                emit communicationTimeout();
                QMutexLocker stopLock(&m_mutex);
                m_result.store(rrStop);
                break;
            }
            // Removed after the first attempt even when unanswered: held keeps the command for the
            // resends, and a resend must not remove the next one in the pool.
            if (heldFromOnce && firstAttempt)
                m_oncePool->removeFirstCommand();
        }

        sleepInterval(interval);
        if (stopPending())
            break;
    }

    emit stoped();
    held.clear();
}
