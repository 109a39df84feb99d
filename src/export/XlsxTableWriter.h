#pragma once

#include "ExportProgress.h"
#include "ExportStatus.h"

#include <QString>

class QAbstractTableModel;

// Writes a table model as an .xlsx workbook: the header in row 1, the rows
// below it; a table longer than a sheet goes on over further sheets ("Sheet2",
// ...), each starting with the same header row. In each sheet column B holds
// date-times and columns C onwards text, every column fitted to its widest cell. Texts in the other cells are read
// as typed input, so "12.5" becomes a number and "2024-05-06 07:08:09" a
// date-time. The file is put in place only once it was written completely;
// a previous file of that name stays as it was otherwise.
class XlsxTableWriter
{
public:
    struct Limits
    {
        // Rows a sheet holds, its header row included.
        int rowsPerSheet = 1048576;
        // Longer tables are streamed: memory stays flat, texts are kept in their cells
        // rather than in the workbook's shared list (any spreadsheet reads both alike).
        int inMemoryRows = 32768;
    };

    static bool write(QAbstractTableModel *model, const QString &fileName);
    // The rows present at the start, telling progress as it goes; stopped, it leaves a
    // previous file as it was.
    static ExportStatus write(QAbstractTableModel *model, const QString &fileName,
                              ExportProgress &progress);
    static ExportStatus write(QAbstractTableModel *model, const QString &fileName,
                              ExportProgress &progress, const Limits &limits);
    // "Sheet1" for 0, "Sheet2" for 1, ...
    static QString sheetName(int index);

    // Spreadsheet name of the count-th column: "A" for 1, "Z" for 26, "AA"
    // for 27; empty for count < 1.
    static QString columnLetters(int count);
};
