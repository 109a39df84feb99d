#pragma once

#include <QtGlobal>

// How a streamed export ended. A file that was not Written is left as it was before.
struct ExportStatus
{
    enum Outcome { Written, Failed, Cancelled };

    Outcome outcome = Failed;
    qint64 rows = 0; // data rows written
    int sheets = 0;  // sheets of a workbook; more than one when the rows did not fit one

    bool ok() const { return outcome == Written; }
};
