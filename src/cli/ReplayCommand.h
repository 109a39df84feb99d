#pragma once

#include "CliCommand.h"

// replay SESSION|last: decodes the kept frames again and prints them as record does.
class ReplayCommand : public CliCommand
{
    Q_DECLARE_TR_FUNCTIONS(ReplayCommand)
public:
    QString name() const override { return QStringLiteral("replay"); }
    QString summary() const override;
    int run(CliContext &context, const QStringList &arguments) override;
};
