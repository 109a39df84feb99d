#pragma once

#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>

// The hand-over between a released command and its answer. The performer of a command
// reports the answer with response(), from any thread.
class Pump : public QObject
{
    Q_OBJECT
public:
    enum PoolMode {
        pmOnce = 0,
        pmLoop = 1,
    };

    enum ResponseResult {
        rrNone = 0,
        rrWaiting = 1,
        rrStop = 2,
        rrSuccess = 3,
    };

    explicit Pump(QObject* parent = nullptr);
    ~Pump() override;

    // Stores the answer and wakes the loop. A pending stop is never overwritten: a late
    // answer must not keep a loop alive that its owner is waiting to end.
    void response(Pump::ResponseResult result);

    Pump::ResponseResult result() const;
    // Plain store: no lock, nobody woken.
    void setResult(const Pump::ResponseResult& result);

    bool pause() const;
    // Does not wake a waiting loop; it pauses from its next pass on.
    void setPause(bool pause);

protected:
    QMutex m_mutex;
    QWaitCondition m_condition;
    std::atomic<bool> m_pause{false};
    // Written under m_mutex, read atomically.
    std::atomic<Pump::ResponseResult> m_result{rrNone};
};

Q_DECLARE_METATYPE(Pump::PoolMode)
