#pragma once

#include "DMMData.h"
#include "RecordView.h"

#include <QSharedPointer>
#include <QStringList>

#include <array>
#include <memory>

class DataModel;
struct Column;

// Maps a record to its RecordView. The cell texts come from the table model of the
// record's mode and kind, so they are exactly what the table shows.
class RecordValues
{
public:
    RecordValues();
    ~RecordValues();
    RecordValues(const RecordValues &) = delete;
    RecordValues &operator=(const RecordValues &) = delete;

    RecordView view(const QSharedPointer<DMMData> &record, bool stored);
    // Without the cell texts, which only JSON Lines carries: half the work.
    RecordView view(const QSharedPointer<DMMData> &record, bool stored, bool withCells);

    // Every value key of every mode, in the order of the analysis columns.
    static QStringList allValueKeys();
    // Every flag key of every mode, likewise.
    static QStringList allFlagKeys();

private:
    struct Table;
    Table &table(DMMData::DataMode mode, bool stored);

    std::array<std::unique_ptr<Table>, 16> m_tables;
};
