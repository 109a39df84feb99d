#pragma once

#include "CliCommand.h"

// devices: the matching instruments attached, one per line: path, serial number.
class DevicesCommand : public CliCommand
{
    Q_DECLARE_TR_FUNCTIONS(DevicesCommand)
public:
    QString name() const override { return QStringLiteral("devices"); }
    QString summary() const override;
    int run(CliContext &context, const QStringList &arguments) override;
};
