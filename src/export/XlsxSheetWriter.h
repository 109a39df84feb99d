#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

struct lxw_format;
struct lxw_workbook;
struct lxw_worksheet;

// An .xlsx workbook written cell by cell, a sheet at a time. The library builds it
// in a scratch folder; commit() puts it in place of fileName in one step, so a
// previous file stays as it was until then, after any failure and when the writer
// is dropped without commit().
class XlsxSheetWriter
{
public:
    XlsxSheetWriter() = default;
    ~XlsxSheetWriter();
    XlsxSheetWriter(const XlsxSheetWriter &) = delete;
    XlsxSheetWriter &operator=(const XlsxSheetWriter &) = delete;

    // Streaming: each row goes to the scratch folder once a later row is written, so
    // memory does not grow with the rows; rows must then come in order and texts are
    // kept in their cells instead of the workbook's shared list.
    bool open(const QString &fileName, const QString &sheetName, bool streaming = false);
    // The cells written from now on go to a new sheet after the others.
    bool addSheet(const QString &sheetName);
    int sheetCount() const { return m_sheets; }

    // Rows and columns count from 1. A double, bool or QDateTime is written as
    // that type (a date-time in a General cell gets a date format), anything
    // else as text of at most 32,767 characters; an invalid value writes
    // nothing. numberFormat is a format code such as "@"; empty or "General"
    // for none.
    void writeCell(int row, int column, const QVariant &value, const QString &numberFormat = {});
    // An empty cell that keeps its format.
    void writeBlank(int row, int column, const QString &numberFormat);
    void setColumnWidth(int column, double width);

    // False when anything could not be written; the target is then untouched.
    bool commit();

private:
    lxw_format *format(const QString &numberFormat);
    bool writeValue(int row, int column, const QVariant &value, lxw_format *cellFormat);

    QString m_fileName;
    QTemporaryDir m_scratch;
    QByteArray m_scratchDir;
    QString m_scratchFile;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<QString, lxw_format *> m_formats;
    int m_sheets = 0;
    bool m_ok = false;
};
