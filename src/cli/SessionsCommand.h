#pragma once

#include "CliCommand.h"

// sessions: the sessions in the store, oldest first.
class SessionsCommand : public CliCommand
{
    Q_DECLARE_TR_FUNCTIONS(SessionsCommand)
public:
    QString name() const override { return QStringLiteral("sessions"); }
    QString summary() const override;
    int run(CliContext &context, const QStringList &arguments) override;
};
