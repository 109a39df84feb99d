// The record list model owns its records: every operation either frees what it drops or
// hands it back, never both. Freeing is watched through QObject::destroyed; the ASan/LSan
// build proves there is neither a leak nor a double free.

#include "HistoryDataModel.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Records created with a date that tells them apart, and a tally that sees them die.
// The tally outlives this helper: a model destroyed later still reports into it.
struct Records
{
    // Kept apart from Records and shared through a pointer, because a model often frees its
    // records after the helper that made them is gone.
    struct Tally
    {
        // The pointers serve as identities only and are not followed, so looking up a record that
        // was already freed is fine.
        QList<const QObject *> alive;
        int freed = 0;
    };

    explicit Records(int n)
    {
        for (int i = 0; i < n; ++i)
            add();
    }
    DMMData *add()
    {
        auto *r = new DMMDataIR;
        // The size is read before the record is appended, so record 0 gets second 0, record 1
        // second 1, and so on. QTime accepts seconds 0 to 59, which limits one helper to 60
        // records with distinct valid dates.
        r->dateTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0, list.size()));
        list << r;
        tally->alive << r;
        // The lambda holds its own copy of the shared pointer, which keeps the tally alive until
        // the record dies. destroyed is emitted from the QObject destructor, when the derived part
        // is already gone, so r is used just as an address.
        QObject::connect(r, &QObject::destroyed, [t = tally, r] {
            t->alive.removeOne(r);
            ++t->freed;
        });
        return r;
    }
    // Frees what the model handed back.
    void release(DMMData *r) { delete r; }
    int freed() const { return tally->freed; }
    bool alive(const DMMData *r) const { return tally->alive.contains(r); }

    // Entries stay here after their records are freed. Such a pointer may be compared or looked up
    // in the tally, but not dereferenced or released again.
    QList<DMMData *> list;
    // Default member initializers run before the constructor body, so the tally exists by the time
    // the constructor calls add().
    std::shared_ptr<Tally> tally = std::make_shared<Tally>();
};

// A QList<DMMData *> does not convert to QList<const DMMData *>, though the single pointers do, so
// the list is copied item by item. The records themselves are not copied.
QList<const DMMData *> constList(const QList<DMMData *> &list)
{
    QList<const DMMData *> out;
    for (DMMData *r : list)
        out << r;
    return out;
}

struct Fixture
{
    Fixture() : columns{new Column{"No.", "No."}, new Column{"Date/Time", "Date/Time"}} {}
    ~Fixture()
    {
        // Members are destroyed after this body has run, so without the reset the model would
        // still be alive while the columns it was built with are deleted.
        model.reset();
        qDeleteAll(columns);
    }
    // Declared before the model on purpose: members are initialised in declaration order, and the
    // model's initializer reads this list.
    QList<Column *> columns;
    std::unique_ptr<HistoryDataModel> model{new HistoryDataModel(columns, 7)};
};

// Counts signals from the moment it is built. Tests create it after filling the model, so the
// setup rows do not show up in the counts.
struct Spies
{
    explicit Spies(QAbstractItemModel *m)
        : inserted(m, &QAbstractItemModel::rowsInserted), removed(m, &QAbstractItemModel::rowsRemoved),
          changed(m, &QAbstractItemModel::dataChanged)
    {
    }
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy changed;
};

QPair<int, int> range(const QList<QVariant> &args)
{
    // Argument 0 is the parent index; 1 and 2 are the first and last row, both inclusive.
    return {args.at(1).toInt(), args.at(2).toInt()};
}

} // namespace

// Fixture makes the model, Records makes the records and Spies watches the signals. The model
// takes ownership of what it accepts, so a test releases just those records that the model
// refused, handed back or was never given.
class TestHistoryDataModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cellsAndHeaders();
    void addData();
    void addDatas_data();
    void addDatas();
    void insertData_data();
    void insertData();
    void editData_data();
    void editData();
    void removeRowsHandsBack_data();
    void removeRowsHandsBack();
    void removeRowsByIndexesFrees_data();
    void removeRowsByIndexesFrees();
    void clearAndClearNoFree_data();
    void clearAndClearNoFree();
    void destructionFreesOnce();
    void dataAtOutside();
};

void TestHistoryDataModel::cellsAndHeaders()
{
    Fixture f;
    Records recs(2);
    f.model->addData(recs.list[0]);
    f.model->addData(nullptr); // a row without a record keeps its number only
    QCOMPARE(f.model->columnCount(), 2);

    const QVariant number = f.model->data(f.model->index(1, 0));
    // The row number needs no record, so the empty second row still answers with the int 2, while
    // its date cell has nothing to show.
    QCOMPARE(number.userType(), int(QMetaType::Int));
    QCOMPARE(number.toInt(), 2);
    QCOMPARE(f.model->data(f.model->index(0, 1)).toString(), QStringLiteral("2024-01-01 00:00:00"));
    QVERIFY(!f.model->data(f.model->index(1, 1)).isValid());
    QCOMPARE(f.model->data(f.model->index(0, 1), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignCenter));
    QVERIFY(!f.model->data(f.model->index(0, 1), Qt::ToolTipRole).isValid());
    QVERIFY(!f.model->data(QModelIndex()).isValid());

    QCOMPARE(f.model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date/Time"));
    // The fixture has two columns, so section 2 is the first one past the end.
    QVERIFY(!f.model->headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!f.model->headerData(0, Qt::Vertical).isValid());
    // Unlike the reading models, this one does not offer the column name under Qt::UserRole + 1.
    QVERIFY(!f.model->headerData(0, Qt::Horizontal, Qt::UserRole + 1).isValid());
    QVERIFY(!static_cast<QAbstractItemModel *>(f.model.get())->hasChildren(f.model->index(0, 0)));

    // Frees the first record and has to cope with the null row beside it.
    f.model->clear();
    recs.release(recs.list[1]); // never given to the model
}

void TestHistoryDataModel::addData()
{
    Fixture f;
    // Declared after the fixture, so it is destroyed first. The records are then freed by the
    // model, and their last signals go to the shared tally, not to this object.
    Records recs(3);
    Spies spies(f.model.get());
    for (int i = 0; i < 3; ++i) {
        // The return value is the row count after the append, so it is one more than the row the
        // signal reports.
        QCOMPARE(f.model->addData(recs.list[i]), i + 1);
        QCOMPARE(range(spies.inserted.last()), qMakePair(i, i));
    }
    QCOMPARE(f.model->datas(), constList(recs.list));
}

void TestHistoryDataModel::addDatas_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("added");
    QTest::newRow("three after two") << 2 << 3;
    QTest::newRow("three into empty") << 0 << 3;
    QTest::newRow("empty list") << 2 << 0;
    QTest::newRow("empty list, empty model") << 0 << 0;
}

void TestHistoryDataModel::addDatas()
{
    QFETCH(int, existing);
    QFETCH(int, added);
    Fixture f;
    Records recs(existing + added);
    for (int i = 0; i < existing; ++i)
        f.model->addData(recs.list[i]);

    Spies spies(f.model.get());
    // mid(existing) is the part not yet in the model, and an empty list when nothing is to be
    // added. With 2 present and 3 added the call returns 5 and announces rows 2 to 4 in a single
    // signal.
    QCOMPARE(f.model->addDatas(constList(recs.list.mid(existing))), existing + added);
    QCOMPARE(f.model->datas(), constList(recs.list));
    // An empty batch has no valid range to announce (2 to 1 for two rows), so no signal may be
    // sent, yet the row count is still returned.
    if (added == 0) {
        QCOMPARE(spies.inserted.count(), 0);
    } else {
        QCOMPARE(spies.inserted.count(), 1);
        QCOMPARE(range(spies.inserted.first()), qMakePair(existing, existing + added - 1));
    }
}

void TestHistoryDataModel::insertData_data()
{
    QTest::addColumn<int>("row"); // -1: an invalid index
    QTest::addColumn<QList<int>>("order"); // 9 marks the new record; empty: refused
    QTest::newRow("front") << 0 << QList<int>{9, 0, 1, 2};
    QTest::newRow("middle") << 1 << QList<int>{0, 9, 1, 2};
    QTest::newRow("end") << 3 << QList<int>{0, 1, 2, 9};
    QTest::newRow("invalid index") << -1 << QList<int>{};
}

void TestHistoryDataModel::insertData()
{
    QFETCH(int, row);
    QFETCH(QList<int>, order);
    Fixture f;
    Records recs(4);
    f.model->addDatas(constList(recs.list.mid(0, 3)));
    DMMData *fresh = recs.list[3];

    // An index one past the last row: taken while a placeholder row existed.
    QModelIndex target = row < 0 ? QModelIndex() : f.model->index(row, 0);
    if (row == 3) {
        // With three rows, index(3, 0) would be invalid, and an invalid index is what the refusal
        // case uses. The null row makes row 3 exist for long enough to take the index, and
        // removing it leaves no record to free.
        f.model->addData(nullptr);
        target = f.model->index(3, 0);
        f.model->removeRows(3, 1);
    }
    // Built only now so that the placeholder's own insertion and removal are not counted.
    Spies spies(f.model.get());
    f.model->insertData(target, fresh);

    if (order.isEmpty()) {
        QCOMPARE(spies.inserted.count(), 0);
        QCOMPARE(f.model->rowCount(), 3);
        // An invalid index leaves ownership with the caller, and nobody else would delete the
        // record.
        recs.release(fresh); // refused: still ours
        return;
    }
    QCOMPARE(spies.inserted.count(), 1);
    // The new record takes the index's row and pushes the rest down: inserting at row 1 reports 1
    // to 1 and gives 0, new, 1, 2.
    QCOMPARE(range(spies.inserted.first()), qMakePair(row, row));
    QList<const DMMData *> expected;
    for (int i : order)
        expected << (i == 9 ? fresh : recs.list[i]);
    QCOMPARE(f.model->datas(), expected);
}

void TestHistoryDataModel::editData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("samePointer");
    QTest::addColumn<bool>("applied");
    QTest::newRow("row 0") << 0 << false << true;
    QTest::newRow("last row") << 1 << false << true;
    // The dangerous case for ownership: freeing the old record before storing the new one would
    // leave the row pointing at a deleted object.
    QTest::newRow("same record again is not freed") << 0 << true << true;
    QTest::newRow("outside the rows") << -1 << false << false;
}

void TestHistoryDataModel::editData()
{
    QFETCH(int, row);
    QFETCH(bool, samePointer);
    QFETCH(bool, applied);
    Fixture f;
    Records recs(3);
    f.model->addDatas(constList(recs.list.mid(0, 2)));
    DMMData *replaced = row >= 0 ? recs.list[row] : nullptr;
    // When the same pointer is used, the third record never reaches the model and has to be
    // released at the end.
    DMMData *fresh = samePointer ? replaced : recs.list[2];

    Spies spies(f.model.get());
    f.model->editData(f.model->index(row, 0), fresh);

    if (!applied) {
        QCOMPARE(spies.changed.count(), 0);
        QCOMPARE(recs.freed(), 0);
        // No row was replaced, so the model did not take the record and the test still owns it.
        recs.release(fresh);
        return;
    }
    QCOMPARE(f.model->dataAt(row), fresh);
    // Setting the same record again still has to signal, since its fields may have changed while
    // its address did not.
    QCOMPARE(spies.changed.count(), 1);
    const QList<QVariant> args = spies.changed.first();
    QCOMPARE(args.at(0).toModelIndex(), f.model->index(row, 0));
    // The changed range spans the row from its first to its last column, 0 to 1 with this fixture,
    // because a new record affects the whole row and not just the cell whose index was passed.
    QCOMPARE(args.at(1).toModelIndex(), f.model->index(row, 1));
    if (samePointer) {
        QCOMPARE(recs.freed(), 0);
        QVERIFY(recs.alive(replaced));
        recs.release(recs.list[2]);
    } else {
        QCOMPARE(recs.freed(), 1);
        QVERIFY(!recs.alive(replaced));
    }
}

void TestHistoryDataModel::removeRowsHandsBack_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("left");
    QTest::newRow("B and C of ABCD") << 1 << 2 << true << QList<int>{0, 3};
    QTest::newRow("all") << 0 << 4 << true << QList<int>{};
    // The count is cut to what is there: from row 2 of four rows, a count of 5 removes rows 2 and
    // 3 and still succeeds. A start outside the rows or a count of zero is refused instead.
    QTest::newRow("count past the end") << 2 << 5 << true << QList<int>{0, 1};
    QTest::newRow("start at rowCount") << 4 << 1 << false << QList<int>{0, 1, 2, 3};
    QTest::newRow("negative start") << -1 << 2 << false << QList<int>{0, 1, 2, 3};
    QTest::newRow("zero count") << 1 << 0 << false << QList<int>{0, 1, 2, 3};
}

void TestHistoryDataModel::removeRowsHandsBack()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, result);
    QFETCH(QList<int>, left);
    Fixture f;
    Records recs(4);
    f.model->addDatas(constList(recs.list));

    Spies spies(f.model.get());
    QCOMPARE(f.model->removeRows(row, count, QModelIndex()), result);
    QList<const DMMData *> expected;
    for (int i : left)
        expected << recs.list[i];
    QCOMPARE(f.model->datas(), expected);
    // This overload gives ownership back to the caller; the one that takes a list of indexes frees
    // the records. Mixing them up gives a leak or a double delete.
    QCOMPARE(recs.freed(), 0); // handed back, not freed
    if (result) {
        QCOMPARE(spies.removed.count(), 1);
        // The last row follows from how many are gone. For start 2 and count 5 two records are
        // left, so it is 2 + 4 - 2 - 1 = 3, the cut range rather than the requested one.
        QCOMPARE(range(spies.removed.first()), qMakePair(row, row + 4 - left.size() - 1));
    } else {
        QCOMPARE(spies.removed.count(), 0);
    }
    for (DMMData *r : recs.list) {
        // Records still in the model are freed when the fixture is destroyed, so only the ones
        // that left it are deleted here.
        if (!left.contains(recs.list.indexOf(r)))
            recs.release(r);
    }
}

void TestHistoryDataModel::removeRowsByIndexesFrees_data()
{
    QTest::addColumn<QList<QPair<int, int>>>("cells"); // (row, column) of each index
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QList<QPair<int, int>>>("announced");
    using Cells = QList<QPair<int, int>>;
    // A view's selection holds one index per cell, so a row can turn up several times. It must be
    // removed, announced and freed once.
    QTest::newRow("two cells of one row") << Cells{{1, 0}, {1, 1}} << true << QList<int>{0, 2, 3}
                                          << Cells{{1, 1}};
    QTest::newRow("selected block") << Cells{{1, 0}, {1, 1}, {2, 0}, {2, 1}} << true
                                    << QList<int>{0, 3} << Cells{{1, 2}};
    QTest::newRow("whole table") << Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}} << true << QList<int>{}
                                 << Cells{{0, 3}};
    // Removing the lower block first leaves the numbers above it intact. If row 0 went first, rows
    // 2 and 3 would have become 1 and 2, and the indexes collected beforehand would point at the
    // wrong records.
    QTest::newRow("two blocks, bottom first") << Cells{{0, 0}, {2, 0}, {3, 1}} << true
                                              << QList<int>{1} << Cells{{2, 3}, {0, 0}};
    QTest::newRow("empty list") << Cells{} << false << QList<int>{0, 1, 2, 3} << Cells{};
}

void TestHistoryDataModel::removeRowsByIndexesFrees()
{
    using Cells = QList<QPair<int, int>>;
    // The alias is needed because the comma in QPair<int, int> would split the macro's argument.
    QFETCH(Cells, cells);
    QFETCH(bool, result);
    QFETCH(QList<int>, left);
    QFETCH(Cells, announced);
    Fixture f;
    Records recs(4);
    f.model->addDatas(constList(recs.list));
    QList<QModelIndex> indexes;
    for (const auto &c : cells)
        indexes << f.model->index(c.first, c.second);

    Spies spies(f.model.get());
    QCOMPARE(f.model->removeRows(indexes), result);
    QList<const DMMData *> expected;
    for (int i : left)
        expected << recs.list[i];
    QCOMPARE(f.model->datas(), expected);
    QCOMPARE(recs.freed(), 4 - left.size()); // each removed record exactly once
    QCOMPARE(spies.removed.count(), announced.size());
    // The signals are compared in order, so the sequence of the blocks is checked along with their
    // ranges.
    for (int i = 0; i < announced.size(); ++i)
        QCOMPARE(range(spies.removed.at(i)), announced.at(i));
}

void TestHistoryDataModel::clearAndClearNoFree_data()
{
    QTest::addColumn<bool>("free");
    QTest::addColumn<int>("rows");
    QTest::newRow("clear") << true << 3;
    QTest::newRow("clear, empty") << true << 0;
    QTest::newRow("clearNoFree") << false << 3;
    QTest::newRow("clearNoFree, empty") << false << 0;
}

void TestHistoryDataModel::clearAndClearNoFree()
{
    QFETCH(bool, free);
    QFETCH(int, rows);
    // Lives outside the inner block so that the tally can be read again once the model has been
    // destroyed.
    Records recs(rows);
    {
        Fixture f;
        f.model->addDatas(constList(recs.list));
        Spies spies(f.model.get());
        if (free)
            f.model->clear();
        else
            f.model->clearNoFree();
        QCOMPARE(f.model->rowCount(), 0);
        // However many rows there are, they go in one signal; an already empty model sends none.
        QCOMPARE(spies.removed.count(), rows ? 1 : 0);
        if (rows)
            QCOMPARE(range(spies.removed.first()), qMakePair(0, rows - 1));
        QCOMPARE(recs.freed(), free ? rows : 0);
    } // destroying the model now must not touch what it let go
    // The count must not have moved. After clear() a higher number would mean a second free, after
    // clearNoFree() it would mean the model still held records it had let go.
    QCOMPARE(recs.freed(), free ? rows : 0);
    // After clearNoFree() the records belong to the caller again, so the test deletes them.
    if (!free)
        qDeleteAll(recs.list);
}

void TestHistoryDataModel::destructionFreesOnce()
{
    Records recs(2);
    {
        Fixture f;
        f.model->addData(recs.list[0]);
        f.model->addData(recs.list[1]);
        f.model->addData(recs.list[0]); // the same record twice is still freed once
        // Replacing one of the two rows of a record keeps it alive for the other.
        f.model->editData(f.model->index(2, 0), nullptr);
        // Row 0 still holds this record when row 2 lets go of it, so editData() may free a
        // replaced record only if no other row has it.
        QCOMPARE(recs.freed(), 0);
    }
    // At destruction the rows were record 0, record 1 and null, so two records are freed and the
    // null row adds nothing.
    QCOMPARE(recs.freed(), 2);
}

void TestHistoryDataModel::dataAtOutside()
{
    Fixture f;
    Records recs(2);
    f.model->addDatas(constList(recs.list));
    QCOMPARE(f.model->dataAt(0), recs.list[0]);
    // The index overload goes by the row alone; any column of row 1 leads to the same record.
    QCOMPARE(f.model->dataAt(f.model->index(1, 1)), recs.list[1]);
    QCOMPARE(f.model->dataAt(-1), nullptr);
    // Rows run from 0 to rowCount() - 1, so with two records 2 is the first row outside. Like -1
    // and an invalid index, it gives a null pointer rather than an assertion.
    QCOMPARE(f.model->dataAt(f.model->rowCount()), nullptr);
    QCOMPARE(f.model->dataAt(QModelIndex()), nullptr);
}

// The models need no window, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestHistoryDataModel)
#include "tst_historydatamodel.moc"
