#pragma once

#include "CliCommand.h"

// export SESSION|last --format jsonl|csv|xlsx --output FILE [--all-frames]: the records
// of a session that became table rows (or those of every frame) into a file.
class ExportCommand : public CliCommand
{
    Q_DECLARE_TR_FUNCTIONS(ExportCommand)
public:
    QString name() const override { return QStringLiteral("export"); }
    QString summary() const override;
    int run(CliContext &context, const QStringList &arguments) override;
};
