#pragma once

#include <QString>

struct SpreadsheetBook;

// Saves an in-process workbook as an .xlsx file. The file is put in place
// only once it was written completely; a previous file stays otherwise.
class XlsxWorkbookWriter
{
public:
    static bool write(const SpreadsheetBook &book, const QString &fileName);
};
