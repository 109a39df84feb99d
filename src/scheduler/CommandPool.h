#pragma once

#include "Command.h"

#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

// Commands waiting for the pump. Every operation holds the mutex for its whole length,
// including the copy of the pointer it hands out, and never calls out while holding it.
class CommandPool : public QObject
{
public:
    explicit CommandPool(QObject* parent = nullptr);
    ~CommandPool() override;

    // Appends and returns the number of commands afterwards.
    int add(QSharedPointer<Command> command);

    virtual void reset();
    virtual QSharedPointer<Command> getNextCommand() = 0;
    virtual QSharedPointer<Command> getCurrentCommand() = 0;

protected:
    QVector<QSharedPointer<Command>> m_commands;
    QMutex m_mutex;
};
