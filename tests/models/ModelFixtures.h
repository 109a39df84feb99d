#pragma once

// Records with a distinct text in every box, so a cell that reads the wrong member shows.

#include "DataModelCAP.h"
#include "DataModelCOMP.h"
#include "DataModelDAR.h"
#include "DataModelIR.h"
#include "DataModelPI.h"
#include "DataModelRES.h"
#include "DataModelStoredCAP.h"
#include "DataModelStoredCOMP.h"
#include "DataModelStoredDAR.h"
#include "DataModelStoredIR.h"
#include "DataModelStoredPI.h"
#include "DataModelStoredRES.h"
#include "DataModelStoredTime.h"
#include "DataModelStoredVOLT.h"
#include "DataModelTime.h"
#include "DataModelVOLT.h"
#include "RecordSource.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSharedPointer>

#include <memory>

namespace fixtures {

inline const QString kOhmM = QString::fromUtf8("MΩ");
inline const QString kOhmG = QString::fromUtf8("GΩ");
inline const QString kOhm = QString::fromUtf8("Ω");
inline const QString kMicroF = QString::fromUtf8("μF");

// A fixed time makes the expected text independent of the clock, and its single-digit parts show
// whether zeros are padded.
inline QDateTime stamp()
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
}

inline void fillIR(DMMDataIR &r)
{
    r.res = {QStringLiteral("12.3"), 12.3, kOhmG};
    r.lc = {QStringLiteral("1.50"), 1.5, QStringLiteral("uA")};
    // Text and number differ on purpose, here 500 and 7, so a cell that formats the number instead
    // of showing the text is noticed.
    r.vset = {QStringLiteral("500"), 7, QStringLiteral("V")};
    r.vout = {QStringLiteral("498"), 8, QStringLiteral("V")};
    r.dar = {QStringLiteral("1.11"), 1.11, QString()};
    r.pi = {QStringLiteral("2.22"), 2.22, QString()};
    // The high byte is the first half and the low byte the second: 0x01 is 1 and 0x30 is 48.
    r.irTime = 0x0130; // 01:48
}

inline void fillTime(DMMDataTime &r)
{
    // The record extends the IR one, so the shared members get the same values and only the two
    // times are added.
    fillIR(r);
    r.testTime = 0x0205; // 02:05
    r.timeSet = 0x0A00;  // 10:00
}

inline void fillPIDAR(DMMDataPIDAR &r)
{
    fillTime(r);
    r.res2 = {QStringLiteral("34.5"), 34.5, kOhmM};
    r.timeSet2 = 0x0100; // 01:00
}

// A fresh record of the mode, every member set; mode and date filled as a decoder does.
inline QSharedPointer<DMMData> makeRecord(DMMData::DataMode mode)
{
    // Stays null for a mode without a case, and the lines after the switch use it unchecked, so
    // mode must be one of the eight.
    QSharedPointer<DMMData> record;
    switch (mode) {
    case DMMData::dmIR: {
        auto r = QSharedPointer<DMMDataIR>::create();
        fillIR(*r);
        record = r;
        break;
    }
    case DMMData::dmTime: {
        auto r = QSharedPointer<DMMDataTime>::create();
        fillTime(*r);
        record = r;
        break;
    }
    case DMMData::dmPI: {
        auto r = QSharedPointer<DMMDataPI>::create();
        fillPIDAR(*r);
        r->piValue = {QStringLiteral("4.56"), 4.56, QString()};
        record = r;
        break;
    }
    case DMMData::dmDAR: {
        auto r = QSharedPointer<DMMDataDAR>::create();
        fillPIDAR(*r);
        r->darValue = {QStringLiteral("1.78"), 1.78, QString()};
        record = r;
        break;
    }
    case DMMData::dmCOMP: {
        auto r = QSharedPointer<DMMDataCOMP>::create();
        fillIR(*r);
        r->resComp = {QStringLiteral("100"), 3, kOhmM};
        // The verdict is a plain number in the record, not a text with a value and unit like the
        // readings.
        r->result = 2;
        record = r;
        break;
    }
    case DMMData::dmCAP: {
        // This record gets its own voltage, 250 instead of the 500 of fillIR(), again with a
        // number that does not match the text.
        auto r = QSharedPointer<DMMDataCAP>::create();
        r->cap = {QStringLiteral("0.125"), 0.125, kMicroF};
        r->vset = {QStringLiteral("250"), 9, QStringLiteral("V")};
        record = r;
        break;
    }
    case DMMData::dmVOLT: {
        auto r = QSharedPointer<DMMDataVOLT>::create();
        r->volt = {QStringLiteral("230.4"), 230.4, QStringLiteral("V")};
        r->acdc = QStringLiteral("AC");
        record = r;
        break;
    }
    case DMMData::dmRES: {
        auto r = QSharedPointer<DMMDataRES>::create();
        r->res = {QStringLiteral("0.52"), 0.52, kOhm};
        record = r;
        break;
    }
    }
    record->mode = mode;
    record->dateTime = stamp();
    return record;
}

// The caller owns the returned model and must also free the columns. A mode without a case gives
// null.
inline DataModel *makeModel(DMMData::DataMode mode, bool stored, const QList<Column *> &columns)
{
    switch (mode) {
    case DMMData::dmIR:
        return stored ? new DataModelStoredIR(columns) : new DataModelIR(columns);
    case DMMData::dmTime:
        return stored ? new DataModelStoredTime(columns) : new DataModelTime(columns);
    case DMMData::dmPI:
        return stored ? new DataModelStoredPI(columns) : new DataModelPI(columns);
    case DMMData::dmDAR:
        return stored ? new DataModelStoredDAR(columns) : new DataModelDAR(columns);
    case DMMData::dmCOMP:
        return stored ? new DataModelStoredCOMP(columns) : new DataModelCOMP(columns);
    case DMMData::dmCAP:
        return stored ? new DataModelStoredCAP(columns) : new DataModelCAP(columns);
    case DMMData::dmVOLT:
        return stored ? new DataModelStoredVOLT(columns) : new DataModelVOLT(columns);
    case DMMData::dmRES:
        return stored ? new DataModelStoredRES(columns) : new DataModelRES(columns);
    }
    return nullptr;
}

// Keeps records under keys, as the store keeps frames: a key waits until settle() while
// holdBack is set, and forget() makes a key unreadable (a deleted session).
class MemorySource : public RecordSource
{
public:
    quint64 keep(QSharedPointer<DMMData> record)
    {
        // Counting up before use makes the first key 1, so 0 is never given out as a key.
        const quint64 key = ++m_next;
        m_records.insert(key, std::move(record));
        // The record is stored either way; waiting only changes what state() says about its key.
        if (holdBack)
            m_waiting.insert(key);
        return key;
    }
    // The waiting keys become readable; those in lost never will be.
    void settle(const QSet<quint64> &lost = {})
    {
        for (quint64 key : lost)
            m_records.remove(key);
        m_lost.unite(lost);
        // Everything still waiting settles at once, including keys kept before holdBack was
        // switched off.
        m_waiting.clear();
        // Sent last, so a receiver that calls state() or fetch() from its slot already sees the
        // new situation.
        Q_EMIT keysSettled();
    }
    // The key is not marked as lost: state() still says Kept, and only fetch() shows by a null
    // record that it is gone.
    void forget(quint64 key) { m_records.remove(key); }

    KeyState state(quint64 key) const override
    {
        // Waiting is checked first. A key that was never given out counts as Kept, since only the
        // two sets are looked at.
        if (m_waiting.contains(key))
            return KeyState::Waiting;
        return m_lost.contains(key) ? KeyState::Lost : KeyState::Kept;
    }
    QVector<QSharedPointer<DMMData>> fetch(const QVector<quint64> &keys) override
    {
        ++fetches;
        fetched += keys.size();
        QVector<QSharedPointer<DMMData>> out;
        out.reserve(keys.size());
        for (quint64 key : keys) {
            // A waiting or lost key is never asked for.
            if (m_waiting.contains(key) || m_lost.contains(key))
                ++wrongAsks;
            // The answer has one entry per key in the order asked, null where there is no record,
            // so callers can match by position. A wrong ask is counted but still answered.
            out.append(m_records.value(key));
        }
        return out;
    }

    bool holdBack = false;
    int fetches = 0;
    qint64 fetched = 0;
    // Should stay 0: a model has to check state() before it fetches.
    int wrongAsks = 0;

private:
    quint64 m_next = 0;
    QHash<quint64, QSharedPointer<DMMData>> m_records;
    QSet<quint64> m_waiting;
    QSet<quint64> m_lost;
};

// ORVANTA_MODEL_ROWS=keyed: the model tests add every row with a key and read it back
// through a source, as the window's models read the store.
inline bool keyedRows()
{
    // Read once on the first call, so a later change of the variable cannot mix keyed and plain
    // rows in one run.
    static const bool keyed = qgetenv("ORVANTA_MODEL_ROWS") == "keyed";
    return keyed;
}

// A mode's model over its own column list; frees both, as the window never does.
struct ModeModel
{
    explicit ModeModel(DMMData::DataMode mode, bool stored = false)
        : columns(DataModel::createColumns(mode)), model(makeModel(mode, stored, columns))
    {
        if (keyedRows())
            model->setRecordSource(&source);
    }

    // Adds the row as the window does: with a key when rows are keyed.
    int add(QSharedPointer<DMMData> record)
    {
        if (!keyedRows())
            return model->addData(std::move(record));
        // The source takes a copy of the shared pointer, so both sides refer to the same record.
        // The key must exist before the row is added.
        const quint64 key = source.keep(record);
        return model->addData(std::move(record), key);
    }
    // The Column objects go first, then the members in reverse order, so the model is destroyed
    // before the source it points to.
    ~ModeModel() { qDeleteAll(columns); }
    // A copy would free the same columns a second time.
    ModeModel(const ModeModel &) = delete;
    ModeModel &operator=(const ModeModel &) = delete;

    // Reads through data() as a view does; a cell without a value gives an empty string.
    QString cell(int row, int column) const
    {
        return model->data(model->index(row, column), Qt::DisplayRole).toString();
    }

    MemorySource source;
    QList<Column *> columns;
    std::unique_ptr<DataModel> model;
};

// Lets a test loop over the eight modes that makeRecord() and makeModel() can handle. A new mode
// needs a case in both before it is added here.
inline const DMMData::DataMode kModes[] = {
    DMMData::dmIR,   DMMData::dmTime, DMMData::dmPI,   DMMData::dmDAR,
    DMMData::dmCOMP, DMMData::dmCAP,  DMMData::dmVOLT, DMMData::dmRES,
};

} // namespace fixtures

