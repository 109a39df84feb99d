#pragma once

#include <QString>

class QAbstractTableModel;

// Writes a table model as a one-sheet .xlsx workbook: the header in row 1,
// the rows below it, column B as date-times and columns C onwards as text,
// every column fitted to its widest cell. Texts in the other cells are read
// as typed input, so "12.5" becomes a number and "2024-05-06 07:08:09" a
// date-time. The file is put in place only once it was written completely;
// a previous file of that name stays as it was otherwise.
class XlsxTableWriter
{
public:
    static bool write(QAbstractTableModel *model, const QString &fileName);

    // Spreadsheet name of the count-th column: "A" for 1, "Z" for 26, "AA"
    // for 27; empty for count < 1.
    static QString columnLetters(int count);
};
