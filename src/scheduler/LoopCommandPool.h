#pragma once

#include "CommandPool.h"

// Commands released in turn, round and round, until the pool is reset.
class LoopCommandPool : public CommandPool
{
public:
    explicit LoopCommandPool(QObject* parent = nullptr);

    QSharedPointer<Command> getNextCommand() override;
    QSharedPointer<Command> getCurrentCommand() override;
    void reset() override;

private:
    // Index of the command released last; -1 when none has been since made, emptied or reset.
    int m_position = -1;
};
