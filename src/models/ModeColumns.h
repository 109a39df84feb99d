#pragma once

#include "Column.h"
#include "DMMData.h"

#include <QList>
#include <QVariant>

#include <atomic>
#include <typeinfo>
#include <vector>

// The table layout of one measuring mode, written once: the columns with their titles and
// cell texts, which of them a stored record does not carry, and the main value that the
// table, the reading panel and the chart all show.
class ModeColumns
{
public:
    // The cell text of a record already known to be of the mode's class. Not const: the
    // value boxes repair a non-finite number in place the first time they are shown.
    using Cell = QString (*)(DMMData &record);

    struct Entry
    {
        const char *title; // source text, translated in the context "TemplateWindow"
        const char *name;  // name known to exporters; null: the title's source text
        Cell cell;         // null: a column every mode shares (No., Date/Time, Mode)
        bool storedDash;   // a stored record does not carry it: the stored table shows "-"
    };

    // The table of a mode, or null for a value outside the eight modes.
    static const ModeColumns *of(DMMData::DataMode mode);
    // Factor that brings a resistance in the given unit to megohms.
    static double unitToMegohms(const QString &unit);

    DMMData::DataMode mode() const { return m_mode; }
    int count() const { return int(m_entries.size()); }
    const Entry &at(int column) const { return m_entries.at(size_t(column)); }
    int mainColumn() const { return m_mainColumn; }

    // Whether the record is of this mode's class, so its cells may be read.
    bool holds(const DMMData *record) const;
    // The box of the main value, or null when the record is not of this mode's class.
    ValueBox *mainBox(DMMData &record) const;
    // The chart's value: the main box's number, in megohms for the resistance modes. NaN
    // (a gap) when the reading carries no number: not finite, or already repaired to "-".
    double plotValue(DMMData &record) const;

    // A fresh descriptor list, titles translated now. The caller owns the descriptors.
    QList<Column *> createColumns() const;

    using Holds = bool (*)(const DMMData *record);
    using MainBox = ValueBox &(*)(DMMData &record);
    ModeColumns(DMMData::DataMode mode, std::vector<Entry> entries, int mainColumn, Holds holds,
                MainBox mainBox, bool inMegohms);

private:
    DMMData::DataMode m_mode;
    std::vector<Entry> m_entries;
    int m_mainColumn;
    Holds m_holds;
    MainBox m_mainBox;
    bool m_inMegohms;
    // The class of the last record that passed m_holds; tables are shared by every thread.
    mutable std::atomic<const std::type_info *> m_heldType{nullptr};
};
