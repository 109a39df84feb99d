#pragma once

#include "Command.h"
#include "Pump.h"

#include <QSharedPointer>

#include <atomic>

class LoopCommandPool;
class OnceCommandPool;

// The scheduler loop: releases one command at a time, waits for its answer, resends an
// unanswered one and gives up after retryNum consecutive misses. doRun() runs on the
// controller's thread; everything else is called from other threads.
class CommandPump : public Pump
{
    Q_OBJECT
public:
    explicit CommandPump(int interval, QObject* parent = nullptr);
    ~CommandPump() override;

    // False when already running. Clears pause and any stop left behind by an earlier run,
    // so the loop started next really runs. The caller must have seen the earlier loop end
    // (CommandCtrl waits for its thread) before starting again.
    bool start();
    // Requests the end of the loop and wakes it; does not wait.
    void stop();
    // Empties both pools now, on the caller's thread.
    void reset();
    void add(QSharedPointer<Command> command, Pump::PoolMode mode);

    OnceCommandPool* oncePool() const;
    LoopCommandPool* loopPool() const;

    int interval() const;
    void setInterval(int interval);
    bool resetNext() const;
    void setResetNext(bool resetNext);
    bool isRunning() const;
    void setIsRunning(bool isRunning);
    int getRetryNum() const;
    void setRetryNum(int retryNum);

Q_SIGNALS:
    void nextCommand(QSharedPointer<Command> command);
    void started();
    void stoped();
    void communicationTimeout();

public Q_SLOTS:
    void doRun();

private:
    bool stopPending() const;
    void sleepInterval(int interval) const;

    std::atomic<bool> m_isRunning{false};
    std::atomic<int> m_interval;
    std::atomic<int> m_retryNum{3};
    OnceCommandPool* m_oncePool;
    LoopCommandPool* m_loopPool;
    std::atomic<bool> m_resetNext{false};
};
