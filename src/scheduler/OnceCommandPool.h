#pragma once

#include "CommandPool.h"

// Each command is released once, oldest first. The head stays in the pool until the pump
// removes it after the first attempt.
class OnceCommandPool : public CommandPool
{
public:
    explicit OnceCommandPool(QObject* parent = nullptr);

    QSharedPointer<Command> getNextCommand() override;
    QSharedPointer<Command> getCurrentCommand() override;
    void removeFirstCommand();
};
