#pragma once

#include "CliCommand.h"

// orvanta-cli report: the insulation test report of a session's test, as PDF and/or JSON.
class ReportCommand : public CliCommand
{
    Q_DECLARE_TR_FUNCTIONS(ReportCommand)
public:
    QString name() const override { return QStringLiteral("report"); }
    QString summary() const override;
    int run(CliContext &context, const QStringList &arguments) override;
};
