/*
 * Runs a CommandPump in a thread of its own and gives callers one object to control it. The pump's
 * signals are passed on as the controller's own, and startRun carries the start into the pump's
 * thread. The remaining methods call the pump directly, in the caller's thread. start() and stop()
 * can alternate, since thread and pump live as long as the controller.
 */
#include "CommandCtrl.h"

#include "CommandPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <utility>

// Neither object gets a parent: Qt cannot move an object with a parent to another thread, and the
// destructor deletes both itself.
CommandCtrl::CommandCtrl(QObject* parent)
    : QObject(parent), m_thread(new QThread(nullptr)), m_pump(new CommandPump(10, nullptr))
{
    connect(this, &CommandCtrl::startRun, m_pump, &CommandPump::doRun);
    connect(m_pump, &CommandPump::nextCommand, this, &CommandCtrl::nextCommand);
    connect(m_pump, &CommandPump::started, this, &CommandCtrl::started);
    connect(m_pump, &CommandPump::stoped, this, &CommandCtrl::stoped);
    connect(m_pump, &CommandPump::communicationTimeout, this, &CommandCtrl::communicationTimeout);
    m_pump->moveToThread(m_thread);
}

CommandCtrl::~CommandCtrl()
{
    stop();
    // After a stop the thread has already finished; this only guards the pump's deletion.
    m_thread->quit();
    m_thread->wait();
    delete m_pump;
    delete m_thread;
}

bool CommandCtrl::start()
{
    if (m_pump->isRunning())
        return false;
    // The pump has to agree before the thread is started, so a refusal leaves no idle thread
    // behind.
    if (!m_pump->start())
        return false;
    m_thread->start(QThread::InheritPriority);
    // The pump belongs to the other thread, so this is queued and doRun begins there once its
    // event loop runs.
    emit startRun();
    return true;
}

void CommandCtrl::stop()
{
    if (!m_pump->isRunning())
        return;
    // The pump is told first, because quit() takes effect only when control is back in the
    // thread's event loop; wait() would otherwise block on a running loop.
    m_pump->stop();
    m_thread->quit();
    m_thread->wait();
    // A startRun the thread never got to must not start a second loop on the next run.
    QCoreApplication::removePostedEvents(m_pump, QEvent::MetaCall);
}

void CommandCtrl::add(QSharedPointer<Command> command, Pump::PoolMode mode)
{
    m_pump->add(std::move(command), mode);
}

void CommandCtrl::reset()
{
    m_pump->reset();
}

void CommandCtrl::response(Pump::ResponseResult result)
{
    m_pump->response(result);
}

int CommandCtrl::interval() const
{
    return m_pump->interval();
}

void CommandCtrl::setInterval(int interval)
{
    m_pump->setInterval(interval);
}

void CommandCtrl::setResetNext(bool resetNext)
{
    m_pump->setResetNext(resetNext);
}

Pump::ResponseResult CommandCtrl::result() const
{
    return m_pump->result();
}

void CommandCtrl::setResult(const Pump::ResponseResult& result)
{
    m_pump->setResult(result);
}

bool CommandCtrl::pause() const
{
    return m_pump->pause();
}

void CommandCtrl::setPause(bool pause)
{
    m_pump->setPause(pause);
}

int CommandCtrl::getRetryNum() const
{
    return m_pump->getRetryNum();
}

void CommandCtrl::setRetryNum(int retryNum)
{
    m_pump->setRetryNum(retryNum);
}
