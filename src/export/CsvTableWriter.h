#pragma once

#include "ExportPipeline.h"
#include "ExportProgress.h"
#include "ExportStatus.h"

#include <QString>

class QAbstractTableModel;

// Writes a table model as comma-separated lines: the header, then every row
// (line feed only, local 8-bit encoding). Only a field holding a comma, a
// quote or a line break is quoted, its quotes doubled.
class CsvTableWriter
{
public:
    // The file is replaced only once everything was written; false when it
    // cannot be written completely, in which case a previous file of that
    // name is left as it was.
    static bool write(QAbstractTableModel *model, const QString &fileName);
    // The same, telling progress as it goes: the rows present at the start are written;
    // stopped, it leaves a previous file as it was. A table of readings is read back and
    // formatted by the pipeline's workers, any other model a row at a time.
    static ExportStatus write(QAbstractTableModel *model, const QString &fileName,
                              ExportProgress &progress,
                              const ExportPipeline &pipeline = ExportPipeline());
};
