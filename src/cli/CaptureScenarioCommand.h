#pragma once

#include "CliCommand.h"

// capture-scenario SESSION|last --output FILE: the session's frames with their timing as
// a virtual-instrument scenario, so a field recording can be played again.
class CaptureScenarioCommand : public CliCommand
{
    Q_DECLARE_TR_FUNCTIONS(CaptureScenarioCommand)
public:
    QString name() const override { return QStringLiteral("capture-scenario"); }
    QString summary() const override;
    int run(CliContext &context, const QStringList &arguments) override;
};
