#pragma once

#include "CliCommand.h"

#include <QStringList>

#include <memory>
#include <vector>

// orvanta-cli [--database FILE] COMMAND [options]: picks the subcommand and runs it.
class CliApplication
{
    Q_DECLARE_TR_FUNCTIONS(CliApplication)
public:
    CliApplication();
    ~CliApplication();

    // Adds a subcommand; the built-in ones are there from the start.
    void add(std::unique_ptr<CliCommand> command);
    int run(const QStringList &arguments);

private:
    QString help() const;

    std::vector<std::unique_ptr<CliCommand>> m_commands;
};
