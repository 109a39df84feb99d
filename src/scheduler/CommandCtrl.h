#pragma once

#include "Command.h"
#include "Pump.h"
#include "taskwheel_global.h"

#include <QObject>
#include <QSharedPointer>

class CommandPump;
class QThread;

// The scheduler as its owner uses it: runs the pump loop on a thread of its own and relays
// the pump's signals to the owner's thread. Call everything but response() on the thread
// that created the controller; response() may come from any thread.
class TASKWHEEL_EXPORT CommandCtrl : public QObject
{
    Q_OBJECT
public:
    explicit CommandCtrl(QObject* parent = nullptr);
    // Stops first, so destroying a running controller is safe.
    ~CommandCtrl() override;

    // False when already running, also after a communication time-out until stop().
    bool start();
    // Ends the loop and waits for the thread without a time limit; does nothing when not
    // running. Never call it from a receiver running on the scheduler thread.
    void stop();
    void add(QSharedPointer<Command> command, Pump::PoolMode mode);
    // Empties both pools at once, on the caller's thread.
    void reset();
    void response(Pump::ResponseResult result);

    int interval() const;
    void setInterval(int interval);
    void setResetNext(bool resetNext);
    Pump::ResponseResult result() const;
    void setResult(const Pump::ResponseResult& result);
    bool pause() const;
    void setPause(bool pause);
    int getRetryNum() const;
    void setRetryNum(int retryNum);

Q_SIGNALS:
    void started();
    void stoped();
    void communicationTimeout();
    void nextCommand(QSharedPointer<Command> cmd);
    void startRun();

private:
    QThread* m_thread;
    CommandPump* m_pump;
};
