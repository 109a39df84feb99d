// What every table of readings shares: columns and headers, flags, row numbering, the mode
// column, appending and clearing, and the two view-text helpers of the reading panel.

#include "ModelFixtures.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <limits>

using namespace fixtures;

namespace {

// Marks what it translates, and only in the window's context.
class MarkingTranslator : public QTranslator
{
public:
    // The base class reports a translator with no loaded file as empty, and installTranslator()
    // returns false for an empty one. Without this override the QVERIFY around the installation in
    // titlesAreTranslatedWhenBuilt() would fail.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "no translation here", so Qt goes on to the next translator and
        // finally to the source text. Texts asked for in any other context therefore come out
        // unmarked, and a title built in the wrong context fails the comparison with "<...>".
        if (qstrcmp(context, "TemplateWindow") != 0)
            return QString();
        return QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText));
    }
};

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase() before the others. A
// slot named X_data() fills the table for X(), which then runs once per row and reads it through
// QFETCH, so the two names and the column types have to stay in step.
class TestDataModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void columnLists_data();
    void columnLists();
    void headerRoles_data();
    void headerRoles();
    void titlesAreTranslatedWhenBuilt();
    void flagsForbidEditing_data();
    void flagsForbidEditing();
    void addDataAnnouncesOneRow();
    void clearAnnouncesRemoval_data();
    void clearAnnouncesRemoval();
    void clearReleasesOnlyOurReference();
    void numberingRestartsAfterClear();
    void modeColumn_data();
    void modeColumn();
    void dateFollowsDefaultLocale_data();
    void dateFollowsDefaultLocale();
    void datesOfNeighbouringRows();
    void staleIndexPastTheRows();
    void itemsHaveNoChildren();
    void viewTexts_data();
    void viewTexts();
    void getDataKeepsOrder();
};

void TestDataModel::initTestCase()
{
    // The expected dates are written with ASCII digits, so the default locale of the machine must
    // not reach them. dateFollowsDefaultLocale() changes this setting for a moment and has to put
    // it back for the tests after it.
    QLocale::setDefault(QLocale::c());
}

// The order of the names is part of the contract. The three shared columns take sections 0 to 2,
// so a mode's own columns start at 3, and other tests address them by number: "Result" of COMP is
// 3 + 2 = 5, "Time-Set2" of PI is 3 + 5 = 8.
void TestDataModel::columnLists_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<QStringList>("names");
    const QStringList shared{"No.", "Date/Time", "Mode"};
    QTest::newRow("IR") << DMMData::dmIR
                        << shared + QStringList{"RES", "LC", "V-Set", "V-Out", "DAR", "PI", "Time"};
    QTest::newRow("Time") << DMMData::dmTime
                          << shared + QStringList{"RES", "Time", "Time-Set", "LC", "V-Set", "V-Out"};
    QTest::newRow("PI") << DMMData::dmPI
                        << shared + QStringList{"RES1", "RES2", "PI", "Time", "Time-Set1",
                                                "Time-Set2", "LC", "V-Set", "V-Out"};
    QTest::newRow("DAR") << DMMData::dmDAR
                         << shared + QStringList{"RES1", "RES2", "DAR", "Time", "Time-Set1",
                                                 "Time-Set2", "LC", "V-Set", "V-Out"};
    QTest::newRow("COMP") << DMMData::dmCOMP
                          << shared + QStringList{"RES-COMP", "RES", "Result", "LC", "V-Set", "V-Out"};
    QTest::newRow("CAP") << DMMData::dmCAP << shared + QStringList{"CAP", "V-Set"};
    QTest::newRow("VOLT") << DMMData::dmVOLT << shared + QStringList{"VOLT", "AC/DC"};
    QTest::newRow("RES") << DMMData::dmRES << shared + QStringList{"RES"};
}

void TestDataModel::columnLists()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(QStringList, names);
    // The list holds raw pointers that the caller has to delete, which this test does for both of
    // its lists at the end.
    const QList<Column *> columns = DataModel::createColumns(mode);
    QStringList got;
    for (const Column *c : columns)
        got << c->name;
    QCOMPARE(got, names);
    // Every call builds fresh descriptors: the window owns one list per mode.
    const QList<Column *> again = DataModel::createColumns(mode);
    // Both lists are still alive here, so equal addresses could only mean shared descriptors. Had
    // the first list been deleted earlier, the allocator could hand out the same addresses again
    // and the comparison would prove nothing.
    for (int i = 0; i < columns.size(); ++i)
        QVERIFY(columns.at(i) != again.at(i));
    qDeleteAll(columns);
    qDeleteAll(again);
}

void TestDataModel::headerRoles_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("name");
    QTest::newRow("IR No.") << DMMData::dmIR << 0 << "No." << "No.";
    QTest::newRow("COMP RES-COMP") << DMMData::dmCOMP << 3 << "RES-COMP" << "RES-COMP";
    // The one row where the two texts differ: the title drops the slash while the name keeps it. A
    // model that answered both roles from the same field would pass the other rows and fail this
    // one.
    QTest::newRow("VOLT shows ACDC, names AC/DC") << DMMData::dmVOLT << 4 << "ACDC" << "AC/DC";
    QTest::newRow("PI Time-Set2") << DMMData::dmPI << 8 << "Time-Set2" << "Time-Set2";
}

void TestDataModel::headerRoles()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(int, section);
    QFETCH(QString, display);
    QFETCH(QString, name);

    // Live and stored models have to give the same headers, so the whole set of checks runs for
    // both.
    for (bool stored : {false, true}) {
        ModeModel m(mode, stored);
        QCOMPARE(m.model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), display);
        // Qt::UserRole + 1 carries the column's untranslated name, the key by which a column can
        // be found whatever language its title is in. The plain Qt::UserRole just below it stays
        // unanswered.
        QCOMPARE(m.model->headerData(section, Qt::Horizontal, Qt::UserRole + 1).toString(), name);
        QVERIFY(!m.model->headerData(section, Qt::Horizontal, Qt::UserRole).isValid());
        QVERIFY(!m.model->headerData(section, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!m.model->headerData(section, Qt::Vertical, Qt::DisplayRole).isValid());
        QVERIFY(!m.model->headerData(section, Qt::Vertical, Qt::UserRole + 1).isValid());
        // Sections count from 0, so columnCount() is the first one past the end: 4 for RES, with
        // three shared columns and one of its own. Both answered roles need the bounds check, as
        // does a negative section.
        const int past = m.model->columnCount();
        QVERIFY(!m.model->headerData(past, Qt::Horizontal, Qt::DisplayRole).isValid());
        QVERIFY(!m.model->headerData(past, Qt::Horizontal, Qt::UserRole + 1).isValid());
        QVERIFY(!m.model->headerData(-1, Qt::Horizontal, Qt::DisplayRole).isValid());
    }
}

void TestDataModel::titlesAreTranslatedWhenBuilt()
{
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    ModeModel volt(DMMData::dmVOLT);
    ModeModel comp(DMMData::dmCOMP);
    // The translator goes before the first header is read. If headerData() translated on demand,
    // the titles would now come back without their marks.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(volt.model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("<ACDC>"));
    // The name must stay unmarked even though the list was built under a translator, or lookups by
    // name would break as soon as the language changes.
    QCOMPARE(volt.model->headerData(4, Qt::Horizontal, Qt::UserRole + 1).toString(),
             QStringLiteral("AC/DC"));
    QCOMPARE(volt.model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("<No.>"));
    QCOMPARE(volt.model->headerData(0, Qt::Horizontal, Qt::UserRole + 1).toString(),
             QStringLiteral("No."));
    // The chart's axis label is the translated title.
    QCOMPARE(comp.model->getMainTitle(), QStringLiteral("<RES>"));
    // Titles were fixed when the list was built: removing the translator changes nothing.
    QCOMPARE(comp.model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("<Result>"));
}

void TestDataModel::flagsForbidEditing_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<bool>("stored");
    // Two rows per entry of kModes, one live and one stored, each tagged with the mode's text so
    // that a failure names the model it came from.
    for (DMMData::DataMode mode : kModes) {
        QTest::addRow("%s live", qPrintable(DMMData::modeText(mode))) << mode << false;
        QTest::addRow("%s stored", qPrintable(DMMData::modeText(mode))) << mode << true;
    }
}

void TestDataModel::flagsForbidEditing()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(bool, stored);
    ModeModel m(mode, stored);
    // index(0, c) needs an existing row to name a cell, so one record goes in before the flags are
    // read.
    m.add(makeRecord(mode));
    for (int c = 0; c < m.model->columnCount(); ++c) {
        const Qt::ItemFlags f = m.model->flags(m.model->index(0, c));
        QVERIFY(!(f & Qt::ItemIsEditable));
        QVERIFY(f & Qt::ItemIsSelectable);
        QVERIFY(f & Qt::ItemIsEnabled);
        // Leaving out the editable flag only stops views from opening an editor. Code can call
        // setData() directly, so the call itself has to refuse and return false.
        QVERIFY(!m.model->setData(m.model->index(0, c), QStringLiteral("x")));
    }
}

void TestDataModel::addDataAnnouncesOneRow()
{
    ModeModel m(DMMData::dmRES);
    QSignalSpy about(m.model.get(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(m.model.get(), &QAbstractItemModel::rowsInserted);
    for (int n = 0; n < 3; ++n) {
        // add() returns the number of rows after the append, not the index of the new row: the
        // first call gives 1 while the signal reports row 0.
        QCOMPARE(m.add(makeRecord(DMMData::dmRES)), n + 1);
        QCOMPARE(inserted.count(), n + 1);
        // rowsInserted carries the parent, the first row and the last row. One appended record
        // gives first == last, so the third call reports 2 and 2, and the parent is invalid
        // because the rows sit at the top level.
        const QList<QVariant> args = inserted.last();
        QVERIFY(!args.at(0).toModelIndex().isValid());
        QCOMPARE(args.at(1).toInt(), n);
        QCOMPARE(args.at(2).toInt(), n);
    }
    QCOMPARE(about.count(), 3);
}

void TestDataModel::clearAnnouncesRemoval_data()
{
    QTest::addColumn<int>("rows");
    // With no rows the range to announce would be 0 to -1, which beginRemoveRows() does not
    // accept, so an empty model has to return before it signals anything.
    QTest::newRow("empty model is silent") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("five rows") << 5;
}

void TestDataModel::clearAnnouncesRemoval()
{
    QFETCH(int, rows);
    ModeModel m(DMMData::dmPI, true);
    for (int i = 0; i < rows; ++i)
        m.add(makeRecord(DMMData::dmPI));

    QSignalSpy about(m.model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(m.model.get(), &QAbstractItemModel::rowsRemoved);
    // A reset would also empty the views, but it makes them drop their selection and scroll state.
    // The rows have to go as one announced removal, so this spy must stay at zero.
    QSignalSpy reset(m.model.get(), &QAbstractItemModel::modelReset);
    m.model->clear();

    QCOMPARE(m.model->rowCount(), 0);
    QCOMPARE(reset.count(), 0);
    if (rows == 0) {
        QCOMPARE(about.count(), 0);
        QCOMPARE(removed.count(), 0);
        return;
    }
    QCOMPARE(about.count(), 1);
    QCOMPARE(removed.count(), 1);
    const QList<QVariant> args = removed.takeFirst();
    QVERIFY(!args.at(0).toModelIndex().isValid());
    QCOMPARE(args.at(1).toInt(), 0);
    // The range is inclusive: five rows are announced as 0 to 4.
    QCOMPARE(args.at(2).toInt(), rows - 1);
    QVERIFY(m.model->getData().isEmpty());
}

void TestDataModel::clearReleasesOnlyOurReference()
{
    // QSKIP leaves the function at once, so with keyed rows none of the reference checks below
    // run.
    if (keyedRows())
        QSKIP("keyed rows: the source keeps the records, not the model");
    ModeModel live(DMMData::dmIR);
    ModeModel stored(DMMData::dmIR, true);
    QSharedPointer<DMMData> kept = makeRecord(DMMData::dmIR);
    QSharedPointer<DMMData> onlyInModel = makeRecord(DMMData::dmIR);
    // A weak reference watches the record without keeping it alive; a second QSharedPointer here
    // would hold it and the isNull() check could never succeed.
    QWeakPointer<DMMData> dropped = onlyInModel.toWeakRef();
    live.add(kept);
    stored.add(kept);
    live.add(onlyInModel);
    // From here on the live model is the only holder of this record, so its clear() has to be what
    // frees it.
    onlyInModel.reset();

    live.model->clear();
    QVERIFY(dropped.isNull());                 // last holder gone: freed
    QCOMPARE(kept->mode, DMMData::dmIR);       // still held by us and the stored model
    // value(0) gives a null pointer if the row is missing, so a stored model that had lost its
    // record shows up as a failed comparison rather than an assertion inside QList.
    QCOMPARE(stored.model->getData().value(0), kept);
}

void TestDataModel::numberingRestartsAfterClear()
{
    ModeModel m(DMMData::dmCAP);
    for (int i = 0; i < 3; ++i)
        m.add(makeRecord(DMMData::dmCAP));
    // The number comes from the position, row 2 giving 3, and must be a real int: as text, 10
    // would sort before 9.
    const QVariant third = m.model->data(m.model->index(2, 0));
    QCOMPARE(third.userType(), int(QMetaType::Int));
    QCOMPARE(third.toInt(), 3);
    m.model->clear();
    m.add(makeRecord(DMMData::dmCAP));
    QCOMPARE(m.model->data(m.model->index(0, 0)).toInt(), 1);
}

void TestDataModel::modeColumn_data()
{
    QTest::addColumn<int>("modeValue");
    QTest::addColumn<QString>("expected");
    QTest::newRow("COMP") << int(DMMData::dmCOMP) << "COMP";
    QTest::newRow("Time") << int(DMMData::dmTime) << "Time";
    QTest::newRow("RES") << int(DMMData::dmRES) << "RES";
    QTest::newRow("IR") << int(DMMData::dmIR) << "IR";
}

void TestDataModel::modeColumn()
{
    QFETCH(int, modeValue);
    QFETCH(QString, expected);
    // The column shows the record's own mode field, whatever the model. (A value without
    // a key cannot be stored: DataMode has no fixed underlying type, so 8 is already UB.)
    ModeModel m(DMMData::dmCOMP);
    auto record = makeRecord(DMMData::dmCOMP);
    // Only the mode field changes; the record is still the COMP one from the fixture and sits in a
    // COMP model. In the other three rows of the table the text can thus come from nowhere but
    // this field.
    record->mode = DMMData::DataMode(modeValue);
    m.add(record);
    QCOMPARE(m.cell(0, 2), expected);
}

void TestDataModel::dateFollowsDefaultLocale_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("inC");
    QTest::newRow("end of 1999") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))
                                 << "1999-12-31 23:59:58";
    QTest::newRow("single digits") << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))
                                   << "2024-01-02 03:04:05";
    // The year is padded to four digits, so 999 becomes 0999 and the text keeps its fixed width.
    QTest::newRow("short year") << QDateTime(QDate(999, 6, 7), QTime(0, 0, 0))
                                << "0999-06-07 00:00:00";
    // The fraction is cut off, not rounded: 9.999 seconds shows as 09, not 10.
    QTest::newRow("milliseconds dropped") << QDateTime(QDate(2030, 10, 20), QTime(12, 0, 9, 999))
                                          << "2030-10-20 12:00:09";
    QTest::newRow("invalid") << QDateTime() << QString();
}

void TestDataModel::dateFollowsDefaultLocale()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, inC);
    ModeModel m(DMMData::dmVOLT);
    auto record = makeRecord(DMMData::dmVOLT);
    record->dateTime = dateTime;
    m.add(record);
    QCOMPARE(m.cell(0, 1), inC);

    // Every locale writes the date with its own digits, exactly as QLocale formats it.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The format has numbers and separators but no month or day names, so the digits are the part
    // that can differ from one locale to the next. The same row is read again under each locale,
    // so text kept from an earlier read would be found out.
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
    QVERIFY(locales.size() > 100);
    int foreignDigits = 0;
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        const QString cell = m.cell(0, 1);
        const QString expected = locale.toString(dateTime, format);
        // The default goes back before the check, because QVERIFY2 returns from the function on
        // failure and would otherwise leave a foreign locale set for the tests that follow.
        QLocale::setDefault(QLocale::c());
        QVERIFY2(cell == expected, qPrintable(locale.name() + ": " + cell + " != " + expected));
        if (cell != inC)
            ++foreignDigits;
    }
    // An invalid date is an empty string in every locale, so its cell never differs from inC and
    // the counter rightly stays at 0 for that row.
    if (dateTime.isValid())
        QVERIFY(foreignDigits > 0); // the run did meet locales with digits of their own
}

// Rows within one second, across a second and a day: each row its own date and time.
void TestDataModel::datesOfNeighbouringRows()
{
    ModeModel m(DMMData::dmIR);
    // The list walks through the cases where text from one row could leak into the next: same
    // second, next second, same time on another day, back to an earlier second, then an invalid
    // date between two valid ones.
    const QList<QPair<QDateTime, QString>> rows = {
        {QDateTime(QDate(2030, 10, 20), QTime(12, 0, 9, 100)), "2030-10-20 12:00:09"},
        {QDateTime(QDate(2030, 10, 20), QTime(12, 0, 9, 999)), "2030-10-20 12:00:09"},
        {QDateTime(QDate(2030, 10, 20), QTime(12, 0, 10, 0)), "2030-10-20 12:00:10"},
        {QDateTime(QDate(2030, 10, 21), QTime(12, 0, 10, 0)), "2030-10-21 12:00:10"},
        {QDateTime(QDate(2030, 10, 20), QTime(12, 0, 9, 500)), "2030-10-20 12:00:09"},
        {QDateTime(), QString()},
        {QDateTime(QDate(2030, 10, 20), QTime(12, 0, 9, 500)), "2030-10-20 12:00:09"},
    };
    for (const auto &row : rows) {
        auto record = makeRecord(DMMData::dmIR);
        record->dateTime = row.first;
        m.add(record);
    }
    // The second pass starts at row 0 straight after the last row was read, so the result must not
    // depend on which cell was asked for before.
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(m.cell(r, 1), rows.at(r).second);
    }
}

void TestDataModel::staleIndexPastTheRows()
{
    // A plain index kept across clear() must not read past the rows.
    ModeModel m(DMMData::dmIR);
    for (int i = 0; i < 3; ++i)
        m.add(makeRecord(DMMData::dmIR));
    // A plain QModelIndex is not updated when rows go, unlike a persistent one. After clear() it
    // still says row 2 and isValid(), so data() has to compare the row with the current count
    // itself, for the alignment role too.
    const QModelIndex last = m.model->index(2, 3);
    QVERIFY(last.isValid());
    m.model->clear();
    QVERIFY(!m.model->data(last).isValid());
    QVERIFY(!m.model->data(last, Qt::TextAlignmentRole).isValid());
    QVERIFY(!m.model->data(QModelIndex()).isValid());
}

void TestDataModel::itemsHaveNoChildren()
{
    ModeModel m(DMMData::dmDAR);
    m.add(makeRecord(DMMData::dmDAR));
    const QModelIndex cell = m.model->index(0, 0);
    QCOMPARE(m.model->rowCount(), 1);
    // Three shared columns and the nine of DAR.
    QCOMPARE(m.model->columnCount(), 12);
    QCOMPARE(m.model->rowCount(cell), 0);
    QCOMPARE(m.model->columnCount(cell), 0);
    // hasChildren() is public in QAbstractItemModel, and the call through the base still reaches
    // an override, whatever access a subclass gives the method.
    QVERIFY(!static_cast<QAbstractItemModel *>(m.model.get())->hasChildren(cell));
}

void TestDataModel::viewTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "12.5" << 12.5 << "V" << "12.5 V";
    // A word in place of a number is kept as long as the value beside it is finite: 0.0 passes, so
    // "OL" is shown as it is.
    QTest::newRow("replacement word") << "OL" << 0.0 << "V" << "OL V";
    QTest::newRow("empty unit keeps the space") << "1.0" << 1.0 << QString() << "1.0 ";
    QTest::newRow("nan") << "nan" << std::numeric_limits<double>::quiet_NaN() << "V" << "- V";
    // The value decides, not the text: "x" is an ordinary string, yet it gives way to "-" because
    // the value is infinite. The unit stays in both cases.
    QTest::newRow("-inf") << "x" << -std::numeric_limits<double>::infinity() << "V" << "- V";
}

void TestDataModel::viewTexts()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    const bool finite = std::isfinite(value);

    auto volt = QSharedPointer<DMMDataVOLT>::create();
    volt->volt = {text, value, unit};
    QCOMPARE(DataModel::getVOLTViewStr(volt), expected);
    // The helper does more than format: for a value that is not finite it writes 0.0 and "-" back
    // into the record it was given. These checks must follow the call, and anyone else holding the
    // same record sees the change.
    QCOMPARE(volt->volt.value, finite ? value : 0.0);
    QCOMPARE(volt->volt.text, finite ? text : QStringLiteral("-"));

    auto cap = QSharedPointer<DMMDataCAP>::create();
    cap->cap = {text, value, unit};
    cap->over = true; // the panel's text carries no over-range sign
    QCOMPARE(DataModel::getCAPViewStr(cap), expected);
    QCOMPARE(cap->cap.value, finite ? value : 0.0);

    // A null record gives an empty string, without even the space that stands before the unit.
    QCOMPARE(DataModel::getVOLTViewStr({}), QString());
    QCOMPARE(DataModel::getCAPViewStr({}), QString());
}

void TestDataModel::getDataKeepsOrder()
{
    ModeModel m(DMMData::dmTime);
    QList<QSharedPointer<DMMData>> added;
    for (int i = 0; i < 4; ++i) {
        added << makeRecord(DMMData::dmTime);
        m.add(added.last());
    }
    QList<QSharedPointer<DMMData>> copy = m.model->getData();
    // QSharedPointer compares addresses, so this asks for the very same records in the order they
    // were added, not for records with equal contents.
    QCOMPARE(copy, added);
    // A copy: changing it leaves the rows alone.
    copy.clear();
    QCOMPARE(m.model->rowCount(), 4);
    QCOMPARE(m.model->getData(), added);
}

// This main() creates a QCoreApplication and no GUI, so the tests run without a display.
// Installing the translator above depends on that application object being there.
QTEST_GUILESS_MAIN(TestDataModel)
#include "tst_datamodel.moc"
