#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

struct lxw_format;
struct lxw_workbook;
struct lxw_worksheet;

// A one-sheet .xlsx workbook written cell by cell. The library builds it in
// a scratch folder; commit() puts it in place of fileName in one step, so a
// previous file stays as it was until then and after any failure.
class XlsxSheetWriter
{
public:
    XlsxSheetWriter() = default;
    ~XlsxSheetWriter();
    XlsxSheetWriter(const XlsxSheetWriter &) = delete;
    XlsxSheetWriter &operator=(const XlsxSheetWriter &) = delete;

    bool open(const QString &fileName, const QString &sheetName);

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
    bool m_ok = false;
};
