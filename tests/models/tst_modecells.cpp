// Cell texts of the eight live and eight stored models, built from records whose every
// box holds a different text.

#include "ModelFixtures.h"

#include <QLocale>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace fixtures;

// Checks what a table model shows for records of each measuring mode, live and stored. The _data
// methods list modes, columns and expected texts, and each test builds a new model per data row,
// adds fixture records and reads the cells back. liveRow is the reference for whole rows, and
// storedDashColumns names the places where a stored model shows a dash instead. Record fields are
// changed before the record is added; the model shares that record with the test, which the
// non-finite test uses to see the model's repair.
class TestModeCells : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cells_data();
    void cells();
    void compResult_data();
    void compResult();
    void overRangePrefix_data();
    void overRangePrefix();
    void nonFiniteIsRepairedInRecord_data();
    void nonFiniteIsRepairedInRecord();
    void timeWordLimits_data();
    void timeWordLimits();
    void mainTitleAndValue_data();
    void mainTitleAndValue();
    void otherRoles_data();
    void otherRoles();
    void recordOfAnotherClass_data();
    void recordOfAnotherClass();
    void recordOfAnotherClassAfterItsOwn_data() { recordOfAnotherClass_data(); }
    void recordOfAnotherClassAfterItsOwn();
};

void TestModeCells::initTestCase()
{
    // The date column follows the default locale; pin it so the digits are known.
    QLocale::setDefault(QLocale::c());
}

namespace {

// Must match both the time stamp the fixtures give a record and the model's date format under the
// C locale.
const char *const kDate = "2024-03-05 14:07:09";

// Expected display texts of one row, column by column.
QStringList liveRow(DMMData::DataMode mode)
{
    const QString date = QString::fromLatin1(kDate);
    switch (mode) {
    case DMMData::dmIR:
        // A cell is the box's text, a space and its unit, so the ratios, which have no unit, end
        // in a blank. The last cell is a time word: 0x0130 has high byte 1 and low byte 0x30 = 48,
        // hence "01:48".
        return {"1", date, "IR", "12.3 " + kOhmG, "1.50 uA", "500 V", "498 V", "1.11 ", "2.22 ",
                "01:48"};
    case DMMData::dmTime:
        return {"1", date, "Time", "12.3 " + kOhmG, "02:05", "10:00", "1.50 uA", "500 V", "498 V"};
    case DMMData::dmPI:
        // Column 5 is the mode's own ratio from piValue, 4.56, not the 2.22 that the IR level
        // keeps in pi. The DAR row differs in the same way: 1.78 against 1.11.
        return {"1",     date,    "PI",    "12.3 " + kOhmG, "34.5 " + kOhmM, "4.56 ",
                "02:05", "10:00", "01:00", "1.50 uA",      "500 V",         "498 V"};
    case DMMData::dmDAR:
        return {"1",     date,    "DAR",   "12.3 " + kOhmG, "34.5 " + kOhmM, "1.78 ",
                "02:05", "10:00", "01:00", "1.50 uA",      "500 V",         "498 V"};
    case DMMData::dmCOMP:
        // The limit comes before the measured resistance, so the measurement sits in column 4 here
        // and not in column 3 as in the other resistance modes.
        return {"1", date, "COMP", "100 " + kOhmM, "12.3 " + kOhmG, "PASS", "1.50 uA", "500 V",
                "498 V"};
    case DMMData::dmCAP:
        return {"1", date, "CAP", "0.125 " + kMicroF, "250 V"};
    case DMMData::dmVOLT:
        return {"1", date, "VOLT", "230.4 V", "AC"};
    case DMMData::dmRES:
        return {"1", date, "RES", "0.52 " + kOhm};
    }
    // A mode without a case gives an empty list, and cells_data then makes no rows for it. A new
    // mode needs its case here to be tested.
    return {};
}

// Columns a stored record cannot fill.
QList<int> storedDashColumns(DMMData::DataMode mode)
{
    // Column 1, the date, is a dash in every mode. Time also loses column 5, and PI and DAR lose
    // columns 7 and 8, which are the set times "10:00" and "01:00" in liveRow.
    switch (mode) {
    case DMMData::dmTime: return {1, 5};
    case DMMData::dmPI:
    case DMMData::dmDAR: return {1, 7, 8};
    default: return {1};
    }
}

// Finds a value box by name so that the data rows can stay plain text. The pointer leads into the
// record and is good only while the record lives.
ValueBox *boxOf(DMMData *record, const QByteArray &member)
{
    // Null for CAP, VOLT and RES records, which are no IR records. Time, PI, DAR and COMP records
    // pass the cast and share these four boxes.
    auto *ir = dynamic_cast<DMMDataIR *>(record);
    if (member == "res" && ir)
        return &ir->res;
    if (member == "lc" && ir)
        return &ir->lc;
    if (member == "dar" && ir)
        return &ir->dar;
    if (member == "pi" && ir)
        return &ir->pi;
    // From here on the casts are unchecked, so the data row must pair the name with a mode that
    // has the box: "res2" with PI or DAR, each later name with its one mode.
    if (member == "res2")
        return &static_cast<DMMDataPIDAR *>(record)->res2;
    if (member == "piValue")
        return &static_cast<DMMDataPI *>(record)->piValue;
    if (member == "darValue")
        return &static_cast<DMMDataDAR *>(record)->darValue;
    if (member == "cap")
        return &static_cast<DMMDataCAP *>(record)->cap;
    if (member == "volt")
        return &static_cast<DMMDataVOLT *>(record)->volt;
    // The RES record's box is also called res, but belongs to an unrelated class, so it needs a
    // name of its own here.
    if (member == "resRES")
        return &static_cast<DMMDataRES *>(record)->res;
    // Unknown names end here, as do IR names asked of a record that is not IR; the test stops on
    // the null before using it.
    return nullptr;
}

} // namespace

void TestModeCells::cells_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    for (DMMData::DataMode mode : kModes) {
        const QStringList live = liveRow(mode);
        const QList<int> dashes = storedDashColumns(mode);
        // Each mode is listed twice over all its columns: IR with 10 columns gives 20 data rows,
        // and in the stored half only column 1 expects a dash.
        for (int stored = 0; stored < 2; ++stored) {
            for (int column = 0; column < live.size(); ++column) {
                const bool dash = stored && dashes.contains(column);
                QTest::addRow("%s %s col %d", qPrintable(DMMData::modeText(mode)),
                              stored ? "stored" : "live", column)
                    << mode << bool(stored) << column
                    << (dash ? QStringLiteral("-") : live.at(column));
            }
        }
    }
}

void TestModeCells::cells()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(bool, stored);
    QFETCH(int, column);
    QFETCH(QString, expected);

    ModeModel m(mode, stored);
    // Catches a column added to or removed from the model, which the per-column rows alone could
    // miss at the end of the table.
    QCOMPARE(m.model->columnCount(), liveRow(mode).size());
    m.add(makeRecord(mode));
    QCOMPARE(m.cell(0, column), expected);
    // A second row numbers on and reads its own record.
    m.add(makeRecord(mode));
    // The two records are equal, so only the row number in column 0 may differ.
    QCOMPARE(m.cell(1, column), column == 0 ? QStringLiteral("2") : expected);
}

void TestModeCells::compResult_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("expected");
    // Only 2 passes and only 0 is undecided; any other value fails, up to 255, the largest the
    // quint8 field can hold.
    QTest::newRow("no verdict yet") << 0 << QString();
    QTest::newRow("1 fails") << 1 << "FAIL";
    QTest::newRow("2 passes") << 2 << "PASS";
    QTest::newRow("3 fails") << 3 << "FAIL";
    QTest::newRow("255 fails") << 255 << "FAIL";
}

void TestModeCells::compResult()
{
    QFETCH(int, result);
    QFETCH(QString, expected);
    for (bool stored : {false, true}) {
        ModeModel m(DMMData::dmCOMP, stored);
        auto record = makeRecord(DMMData::dmCOMP);
        static_cast<DMMDataCOMP *>(record.data())->result = quint8(result);
        m.add(record);
        const QVariant cell = m.model->data(m.model->index(0, 5));
        // An invalid QVariant would also turn into an empty string, so the type is checked first:
        // without a verdict the cell is an empty string, not a blank cell.
        QCOMPARE(cell.userType(), int(QMetaType::QString));
        QCOMPARE(cell.toString(), expected);
    }
}

void TestModeCells::overRangePrefix_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    // The + binds tighter than <<, so sign, number and unit reach the column as one string.
    QTest::newRow("IR res") << DMMData::dmIR << QByteArray("resOver") << 3 << ">12.3 " + kOhmG;
    QTest::newRow("Time res") << DMMData::dmTime << QByteArray("resOver") << 3 << ">12.3 " + kOhmG;
    QTest::newRow("PI res1") << DMMData::dmPI << QByteArray("resOver") << 3 << ">12.3 " + kOhmG;
    QTest::newRow("PI res2") << DMMData::dmPI << QByteArray("res2Over") << 4 << ">34.5 " + kOhmM;
    QTest::newRow("DAR res1") << DMMData::dmDAR << QByteArray("resOver") << 3 << ">12.3 " + kOhmG;
    QTest::newRow("DAR res2") << DMMData::dmDAR << QByteArray("res2Over") << 4 << ">34.5 " + kOhmM;
    QTest::newRow("COMP res") << DMMData::dmCOMP << QByteArray("resOver") << 4 << ">12.3 " + kOhmG;
    QTest::newRow("CAP cap") << DMMData::dmCAP << QByteArray("over") << 3 << ">0.125 " + kMicroF;
    QTest::newRow("RES res") << DMMData::dmRES << QByteArray("over") << 3 << ">0.52 " + kOhm;
}

void TestModeCells::overRangePrefix()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(QByteArray, flag);
    QFETCH(int, column);
    QFETCH(QString, expected);

    auto record = makeRecord(mode);
    // resOver lies at the IR level and serves all five modes built on it, while res2Over belongs
    // to PI and DAR. CAP and RES each have an "over" of their own, so for these the mode picks the
    // class.
    if (flag == "resOver")
        static_cast<DMMDataIR *>(record.data())->resOver = true;
    else if (flag == "res2Over")
        static_cast<DMMDataPIDAR *>(record.data())->res2Over = true;
    else if (mode == DMMData::dmCAP)
        static_cast<DMMDataCAP *>(record.data())->over = true;
    else
        static_cast<DMMDataRES *>(record.data())->over = true;

    ModeModel m(mode);
    m.add(record);
    QCOMPARE(m.cell(0, column), expected);
    // The sign belongs to the table: the panel's text has none.
    if (mode == DMMData::dmCAP)
        QCOMPARE(DataModel::getCAPViewStr(record.staticCast<DMMDataCAP>()), "0.125 " + kMicroF);
    // Only the flag's own column carries the sign.
    for (int c = 3; c < m.model->columnCount(); ++c) {
        if (c != column)
            QVERIFY2(!m.cell(0, c).startsWith('>'), qPrintable(m.cell(0, c)));
    }
}

void TestModeCells::nonFiniteIsRepairedInRecord_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The dash replaces the number while the unit stays: "12.3" with NaN becomes a dash followed
    // by the unit. A ratio has no unit, so only the dash and the blank remain.
    QTest::newRow("IR res nan") << DMMData::dmIR << QByteArray("res") << 3 << nan << "- " + kOhmG;
    QTest::newRow("IR lc inf") << DMMData::dmIR << QByteArray("lc") << 4 << inf << "- uA";
    QTest::newRow("IR dar -inf") << DMMData::dmIR << QByteArray("dar") << 7 << -inf << "- ";
    QTest::newRow("IR pi nan") << DMMData::dmIR << QByteArray("pi") << 8 << nan << "- ";
    QTest::newRow("Time lc nan") << DMMData::dmTime << QByteArray("lc") << 6 << nan << "- uA";
    QTest::newRow("PI res2 inf") << DMMData::dmPI << QByteArray("res2") << 4 << inf << "- " + kOhmM;
    QTest::newRow("PI ratio nan") << DMMData::dmPI << QByteArray("piValue") << 5 << nan << "- ";
    QTest::newRow("DAR ratio inf") << DMMData::dmDAR << QByteArray("darValue") << 5 << inf << "- ";
    QTest::newRow("COMP res nan") << DMMData::dmCOMP << QByteArray("res") << 4 << nan << "- " + kOhmG;
    QTest::newRow("CAP nan") << DMMData::dmCAP << QByteArray("cap") << 3 << nan << "- " + kMicroF;
    QTest::newRow("VOLT inf") << DMMData::dmVOLT << QByteArray("volt") << 3 << inf << "- V";
    QTest::newRow("RES nan") << DMMData::dmRES << QByteArray("resRES") << 3 << nan << "- " + kOhm;
}

void TestModeCells::nonFiniteIsRepairedInRecord()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(QByteArray, member);
    QFETCH(int, column);
    QFETCH(double, value);
    QFETCH(QString, expected);

    auto record = makeRecord(mode);
    // Points into the record that the model is about to share, so the test can look at the box
    // after the model has read it.
    ValueBox *box = boxOf(record.data(), member);
    QVERIFY(box);
    // Only the number is spoiled; the text still holds its old digits. The expected dash therefore
    // shows that the model looks at the value and not just at the text.
    box->value = value;

    ModeModel m(mode);
    m.add(record);
    QCOMPARE(m.cell(0, column), expected);
    // The repair lands in the shared record, so chart and panels see 0 from now on.
    QCOMPARE(box->value, 0.0);
    QCOMPARE(box->text, QStringLiteral("-"));
    // By now the value is a finite 0, so this read no longer takes the repair path. The dash must
    // come from the stored text and not turn into "0".
    QCOMPARE(m.cell(0, column), expected);
}

void TestModeCells::timeWordLimits_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("expected");
    QTest::newRow("IR zero") << DMMData::dmIR << 9 << 0 << "00:00";
    // The word is split into bytes, high before the colon and low after it, and neither is carried
    // at 60: 0xFFFF reads "255:255".
    QTest::newRow("IR both bytes 255") << DMMData::dmIR << 9 << 0xFFFF << "255:255";
    QTest::newRow("Time 01:48") << DMMData::dmTime << 4 << 0x0130 << "01:48";
    QTest::newRow("PI zero") << DMMData::dmPI << 6 << 0 << "00:00";
    QTest::newRow("DAR 255:255") << DMMData::dmDAR << 6 << 0xFFFF << "255:255";
}

void TestModeCells::timeWordLimits()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(int, column);
    QFETCH(int, word);
    QFETCH(QString, expected);

    auto record = makeRecord(mode);
    // IR keeps its time word in irTime, shown in column 9. Time, PI and DAR share testTime, which
    // is in column 4 for Time and in column 6 for the other two.
    if (mode == DMMData::dmIR)
        static_cast<DMMDataIR *>(record.data())->irTime = quint16(word);
    else
        static_cast<DMMDataTime *>(record.data())->testTime = quint16(word);
    for (bool stored : {false, true}) {
        ModeModel m(mode, stored);
        m.add(record);
        QCOMPARE(m.cell(0, column), expected);
    }
}

void TestModeCells::mainTitleAndValue_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("value");
    QTest::newRow("IR") << DMMData::dmIR << "RES" << "12.3 " + kOhmG;
    QTest::newRow("Time") << DMMData::dmTime << "RES" << "12.3 " + kOhmG;
    // The fixture gives both ratios different numbers, so a mix-up shows: 4.56 is the PI record's
    // own value, 2.22 the IR-level one.
    QTest::newRow("PI ratio, not the IR-level pi") << DMMData::dmPI << "PI" << "4.56 ";
    QTest::newRow("DAR ratio, not the IR-level dar") << DMMData::dmDAR << "DAR" << "1.78 ";
    QTest::newRow("COMP resistance, not the limit") << DMMData::dmCOMP << "RES" << "12.3 " + kOhmG;
    QTest::newRow("CAP") << DMMData::dmCAP << "CAP" << "0.125 " + kMicroF;
    QTest::newRow("VOLT") << DMMData::dmVOLT << "VOLT" << "230.4 V";
    QTest::newRow("RES") << DMMData::dmRES << "RES" << "0.52 " + kOhm;
}

void TestModeCells::mainTitleAndValue()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(QString, title);
    QFETCH(QString, value);

    for (bool stored : {false, true}) {
        ModeModel m(mode, stored);
        QCOMPARE(m.model->getMainTitle(), title);
        // An empty model already has its title, but row 0 does not exist yet and must give an
        // invalid value.
        QVERIFY(!m.model->getMainValue(0).isValid());
        m.add(makeRecord(mode));
        m.add(makeRecord(mode));
        QCOMPARE(m.model->getMainValue(1).toString(), value);
        // With two rows, 2 is the first index past the end; -1 checks the other side.
        QVERIFY(!m.model->getMainValue(2).isValid());
        QVERIFY(!m.model->getMainValue(-1).isValid());
    }
}

void TestModeCells::otherRoles_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<bool>("stored");
    for (DMMData::DataMode mode : kModes) {
        QTest::addRow("%s live", qPrintable(DMMData::modeText(mode))) << mode << false;
        QTest::addRow("%s stored", qPrintable(DMMData::modeText(mode))) << mode << true;
    }
}

void TestModeCells::otherRoles()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(bool, stored);
    ModeModel m(mode, stored);
    m.add(makeRecord(mode));
    for (int c = 0; c < m.model->columnCount(); ++c) {
        const QModelIndex index = m.model->index(0, c);
        // Alignment is answered for each column, in live and stored models alike. The roles below
        // must stay invalid, so the display text is not handed out for editing or as a tooltip.
        QCOMPARE(m.model->data(index, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        for (int role : {int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::UserRole)})
            QVERIFY2(!m.model->data(index, role).isValid(), qPrintable(QString::number(role)));
    }
}

void TestModeCells::recordOfAnotherClass_data()
{
    QTest::addColumn<DMMData::DataMode>("mode");
    QTest::addColumn<DMMData::DataMode>("foreign");
    QTest::newRow("CAP record in IR model") << DMMData::dmIR << DMMData::dmCAP;
    // The close relatives matter most: an IR record is the base of a Time record but lacks its
    // fields, and PI and DAR share a base without being each other.
    QTest::newRow("IR record in Time model") << DMMData::dmTime << DMMData::dmIR;
    QTest::newRow("DAR record in PI model") << DMMData::dmPI << DMMData::dmDAR;
    QTest::newRow("PI record in DAR model") << DMMData::dmDAR << DMMData::dmPI;
    QTest::newRow("IR record in COMP model") << DMMData::dmCOMP << DMMData::dmIR;
    QTest::newRow("VOLT record in CAP model") << DMMData::dmCAP << DMMData::dmVOLT;
    QTest::newRow("CAP record in VOLT model") << DMMData::dmVOLT << DMMData::dmCAP;
    QTest::newRow("IR record in RES model") << DMMData::dmRES << DMMData::dmIR;
}

void TestModeCells::recordOfAnotherClass()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(DMMData::DataMode, foreign);

    // Reading a record as the wrong class would read past it; such a row stays blank.
    ModeModel m(mode);
    m.add(makeRecord(foreign));
    m.add(QSharedPointer<DMMData>());
    // Both the foreign and the null record still count as rows, so row numbers stay in step with
    // what was added.
    QCOMPARE(m.model->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < m.model->columnCount(); ++c) {
            QVERIFY(!m.model->data(m.model->index(row, c)).isValid());
            // Even the alignment is refused here, though a readable row gives it for each column.
            QVERIFY(!m.model->data(m.model->index(row, c), Qt::TextAlignmentRole).isValid());
        }
    }
    // A stored model blanks a null row too.
    ModeModel s(mode, true);
    s.add(QSharedPointer<DMMData>());
    QVERIFY(!s.model->data(s.model->index(0, 1)).isValid());
}

// The table remembers the class of a record it has read; another class must still be
// refused right after one of its own, in either order.
void TestModeCells::recordOfAnotherClassAfterItsOwn()
{
    QFETCH(DMMData::DataMode, mode);
    QFETCH(DMMData::DataMode, foreign);

    ModeModel m(mode);
    // Own, foreign, own: row 1 is read just after a match and row 2 just after a refusal, so
    // neither result may carry over to the next row.
    m.model->addData(makeRecord(mode));
    m.model->addData(makeRecord(foreign));
    m.model->addData(makeRecord(mode));
    for (int row = 0; row < 3; ++row) {
        const bool own = row != 1;
        // Valid cells are demanded in each column of rows 0 and 2, so refusing too much fails as
        // well as refusing too little.
        for (int c = 0; c < m.model->columnCount(); ++c)
            QCOMPARE(m.model->data(m.model->index(row, c)).isValid(), own);
    }
}

QTEST_GUILESS_MAIN(TestModeCells)
#include "tst_modecells.moc"
