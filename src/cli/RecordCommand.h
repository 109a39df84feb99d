#pragma once

#include "CliCommand.h"

// record: connects to an instrument, prints one line per record as it arrives and keeps
// the session in the store; stops after --samples records, --duration seconds, SIGINT or
// SIGTERM, always closing the link and writing the store out.
class RecordCommand : public CliCommand
{
    Q_DECLARE_TR_FUNCTIONS(RecordCommand)
public:
    QString name() const override { return QStringLiteral("record"); }
    QString summary() const override;
    int run(CliContext &context, const QStringList &arguments) override;
};
