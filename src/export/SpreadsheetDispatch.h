#pragma once

#include "AxDispatch.h"
#include "SpreadsheetData.h"

#include <QRect>
#include <QSharedPointer>
#include <QWeakPointer>

// The spreadsheet application's automation objects, served in process: the
// application, its workbook collection, a workbook, its sheet collection, a
// worksheet, a range of cells and a range's columns. Just the members that a
// table export needs; saving writes an .xlsx workbook.
class SpreadsheetDispatch : public AxDispatch
{
public:
    enum class Kind
    {
        Application,
        Workbooks,
        Workbook,
        Sheets,
        Worksheet,
        Range,
        Columns
    };

    static QSharedPointer<AxDispatch> createApplication();

    // "B2", "a2:c11", "$A$1:$B$3"; corners in any order. False for anything
    // outside the sheet's 1048576 rows and 16384 columns.
    static bool parseRange(const QString &text, QRect *area);

    SpreadsheetDispatch(Kind kind, const QSharedPointer<SpreadsheetApplication> &application,
                        const QWeakPointer<SpreadsheetBook> &book = {},
                        const QWeakPointer<SpreadsheetSheet> &sheet = {}, const QRect &area = {});

    bool invoke(const QByteArray &member, const QVariantList &args, QVariant *result) override;
    QSharedPointer<AxDispatch> subObject(const QByteArray &member,
                                         const QVariantList &args) override;
    bool getProperty(const QByteArray &name, QVariant *value) override;
    bool putProperty(const QByteArray &name, const QVariant &value) override;

private:
    QSharedPointer<AxDispatch> make(Kind kind, const QWeakPointer<SpreadsheetBook> &book,
                                    const QWeakPointer<SpreadsheetSheet> &sheet = {},
                                    const QRect &area = {}) const;
    void closeBook(const QSharedPointer<SpreadsheetBook> &book);
    void setValue(SpreadsheetSheet &sheet, int row, int column, const QVariant &value) const;
    QVariant rangeValue(const SpreadsheetSheet &sheet) const;
    void autoFit(SpreadsheetSheet &sheet) const;
    static QRect usedRange(const SpreadsheetSheet &sheet);

    Kind m_kind;
    QSharedPointer<SpreadsheetApplication> m_app;
    QWeakPointer<SpreadsheetBook> m_book;
    QWeakPointer<SpreadsheetSheet> m_sheet;
    QRect m_area;
};
