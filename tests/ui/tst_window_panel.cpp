/*
 * Feeds hand-made meter records to the application window and compares the text and style sheets
 * of its reading panel with expected values. One table holds the order of the fields, and both the
 * expected and the actual lists are built from it as "name=value" strings, so they can be compared
 * entry by entry. Each test builds its own window, while the working directory is moved once for
 * the whole run. Besides the layout per mode, the tests check an unknown mode, the independence of
 * the panel from the recording rules, and the pacing of a fast burst.
 */
#include "WindowHarness.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace harness;

namespace {

// Every widget of the reading panel that a reading writes, in the order the panel is
// filled; "style:" names a style sheet rather than a text.
const char *const PanelFields[] = {
    "lcdTop1",       "lcdLeft1",     "lcdLeft2",          "lcdLeft3",       "lcdLC",
    "lcdVSet",       "lcdVOut",      "lcdMain",           "lcdRight1",      "lcdRight11",
    "lcdRight2",     "lcdRight21",   "style:lcdRight21",  "lcdRight3",      "lcdRight31",
    "style:lcdTesting", "lcdGreaterSign", "lcdTimeSet1",  "lcdTimeSet11",   "lcdTimeSet2",
    "lcdTimeSet21",
};
// Counts the "style:" entries too, so a widget checked for both text and style takes two places.
constexpr int FieldCount = int(sizeof(PanelFields) / sizeof(PanelFields[0]));

// Compared as plain text with the widget's style sheet, so even a space after the colon would make
// the rows with a lit lamp fail.
const QString Lamp = QStringLiteral("background-color:#ff0000");

// What the panel shows, field by field, starting from a panel that shows nothing.
struct Panel
{
    // The map sorts by name, not in panel order; lists are therefore built by walking PanelFields
    // and looking each name up here.
    QMap<QString, QString> f;

    Panel()
    {
        for (const char *name : PanelFields)
            f[QString::fromLatin1(name)] = QString();
        // These fields hold a single space when they have nothing to show. The comparison is
        // exact, so an empty string would not match.
        for (const char *name : {"lcdGreaterSign", "lcdTimeSet1", "lcdTimeSet11", "lcdTimeSet2",
                                 "lcdTimeSet21"})
            f[QString::fromLatin1(name)] = QStringLiteral(" ");
    }
    Panel &set(const char *name, const QString &value)
    {
        // Stops a misspelt name in debug builds. Without the check the name would become a new key
        // that the walk over PanelFields never reads, and the row would go on expecting the
        // default.
        Q_ASSERT(f.contains(QString::fromLatin1(name)));
        f[QString::fromLatin1(name)] = value;
        return *this;
    }
    // Takes literals as UTF-8, which keeps units such as Ω and μ intact.
    Panel &set(const char *name, const char *value) { return set(name, QString::fromUtf8(value)); }

    // The left block of the insulation modes.
    Panel &voltages(const char *lc, const char *vset, const char *vout)
    {
        // Values are passed with their unit, for example "0.50 nA", because the panel shows both
        // in one label. CAP rows can't use this helper: they show only the set voltage of this
        // block.
        return set("lcdLeft1", "Vset:").set("lcdLeft2", "Vout:").set("lcdLeft3", "LC:")
            .set("lcdLC", lc).set("lcdVSet", vset).set("lcdVOut", vout);
    }
};

} // namespace

// The reading panel: every cell of every mode, from a panel full of an earlier reading.
class TestWindowPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs a slot ending in _data first and then the slot of the same name once for each
    // row it added.
    void panel_data();
    void panel();
    void unknownModeLeavesPanel();
    void panelFollowsEveryReading_data();
    void panelFollowsEveryReading();
    void burstIsShownPaced();

private:
    void dirtyPanel(Window &w);
    QStringList shown(Window &w);

    QTemporaryDir m_dir;
    QString m_oldDir;
};

void TestWindowPanel::initTestCase()
{
    setUpApplication();
    QVERIFY(m_dir.isValid());
    m_oldDir = QDir::currentPath();
    // From here on, relative paths resolve inside the temporary directory, so files written that
    // way don't land where the test was started.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestWindowPanel::cleanupTestCase()
{
    // Leaves the temporary directory before m_dir is destroyed and removes it; some platforms
    // refuse to delete the current directory of a process.
    QDir::setCurrent(m_oldDir);
}

// Something in every field, so a field that a reading forgets to write shows up.
void TestWindowPanel::dirtyPanel(Window &w)
{
    for (const char *name : PanelFields) {
        QString field = QString::fromLatin1(name);
        // mid(6) cuts off the six characters of "style:" and leaves the object name. The names
        // must exist in the form with a matching widget type, since the result of findChild is
        // used directly.
        if (field.startsWith(QLatin1String("style:")))
            w.window->findChild<QWidget *>(field.mid(6))->setStyleSheet(QStringLiteral("color:#123456"));
        else
            w.window->findChild<QLabel *>(field)->setText(QStringLiteral("stale"));
    }
}

// Reads the panel in the order of PanelFields. Putting the name into each entry makes a failed
// list comparison tell which field differs, as in "lcdMain=stale".
QStringList TestWindowPanel::shown(Window &w)
{
    QStringList out;
    for (const char *name : PanelFields) {
        QString field = QString::fromLatin1(name);
        if (field.startsWith(QLatin1String("style:")))
            out << field + QLatin1Char('=') + w.window->findChild<QWidget *>(field.mid(6))->styleSheet();
        else
            out << field + QLatin1Char('=') + w.window->findChild<QLabel *>(field)->text();
    }
    return out;
}

void TestWindowPanel::panel_data()
{
    QTest::addColumn<QSharedPointer<DMMData>>("record");
    QTest::addColumn<QStringList>("expected");

    RecordFactory make;
    // Must build its entries exactly as shown() does, in the same order and with the same "="
    // between name and value.
    auto rows = [](const Panel &p) {
        QStringList out;
        for (const char *name : PanelFields) {
            const QString field = QString::fromLatin1(name);
            out << field + QLatin1Char('=') + p.f.value(field);
        }
        return out;
    };

    {
        // A number without a unit still gets the separating space, so a DAR of "1.45" with an
        // empty unit is expected as "1.45 ". The mode title lcdTop1 stays empty for IR.
        auto r = make.make<DMMDataIR>(DMMData::dmIR, true);
        r->res = box("25.0", 25.0, "GΩ");
        r->lc = box("0.50", 0.5, "nA");
        r->vset = intBox(500);
        r->vout = intBox(498);
        r->dar = box("1.45", 1.45, "");
        r->pi = box("2.31", 2.31, "");
        r->irTime = packTime(10, 0);
        // The cast to the base type is needed because the type of the value must match the type
        // the column was declared with.
        QTest::newRow("IR testing") << r.staticCast<DMMData>()
            << rows(Panel().voltages("0.50 nA", "500 V", "498 V").set("lcdMain", "25.0 GΩ")
                        .set("lcdRight1", "DAR:").set("lcdRight11", "1.45 ")
                        .set("lcdRight2", "PI:").set("lcdRight21", "2.31 ")
                        .set("lcdRight3", "Time:").set("lcdRight31", "10:00")
                        .set("style:lcdTesting", Lamp));
    }
    {
        // The dar and pi values are left unset here and appear as a lone space, while their
        // captions stay. The over-range mark goes to its own label, so lcdMain has no ">" in it.
        auto r = make.make<DMMDataIR>(DMMData::dmIR, false);
        r->res = box("10.0", 10.0, "TΩ");
        r->resOver = true;
        r->lc = box("  0", 0, "nA");
        r->vset = intBox(1000);
        r->vout = intBox(0);
        r->irTime = packTime(0, 5);
        QTest::newRow("IR over range, idle") << r.staticCast<DMMData>()
            << rows(Panel().voltages("  0 nA", "1000 V", "0 V").set("lcdMain", "10.0 TΩ")
                        .set("lcdRight1", "DAR:").set("lcdRight11", " ")
                        .set("lcdRight2", "PI:").set("lcdRight21", " ")
                        .set("lcdRight3", "Time:").set("lcdRight31", "00:05")
                        .set("lcdGreaterSign", ">"));
    }
    {
        auto r = make.make<DMMDataIR>(DMMData::dmIR, true);
        // A value that is not a number shows as a dash, but the unit stays: "- MΩ" rather than
        // "nan MΩ". The time is not set in this record and is expected as "00:00".
        r->res = box("nan", std::nan(""), "MΩ");
        r->lc = box("1.00", 1.0, "uA");
        r->vset = intBox(250);
        r->vout = intBox(250);
        r->dar = box("1.00", 1.0, "");
        r->pi = box("1.00", 1.0, "");
        QTest::newRow("IR reading not a number") << r.staticCast<DMMData>()
            << rows(Panel().voltages("1.00 uA", "250 V", "250 V").set("lcdMain", "- MΩ")
                        .set("lcdRight1", "DAR:").set("lcdRight11", "1.00 ")
                        .set("lcdRight2", "PI:").set("lcdRight21", "1.00 ")
                        .set("lcdRight3", "Time:").set("lcdRight31", "00:00")
                        .set("style:lcdTesting", Lamp));
    }
    {
        auto r = make.make<DMMDataTime>(DMMData::dmTime, true);
        r->res = box("2.60", 2.6, "GΩ");
        r->resOver = true;
        r->lc = box("385", 385, "nA");
        r->vset = intBox(1000);
        r->vout = intBox(1000);
        r->testTime = packTime(0, 55);
        r->timeSet = packTime(1, 0);
        // Differs from testTime on purpose: if the panel took the wrong field, lcdRight31 would
        // not show the expected "00:55".
        r->irTime = packTime(9, 9); // not shown in Time mode
        QTest::newRow("Time") << r.staticCast<DMMData>()
            << rows(Panel().voltages("385 nA", "1000 V", "1000 V").set("lcdTop1", "Time")
                        .set("lcdMain", "2.60 GΩ").set("lcdRight3", "Time:")
                        .set("lcdRight31", "00:55").set("style:lcdTesting", Lamp)
                        .set("lcdGreaterSign", ">").set("lcdTimeSet1", "Time-Set:")
                        .set("lcdTimeSet11", "01:00"));
    }
    {
        auto r = make.make<DMMDataPI>(DMMData::dmPI, true);
        r->piValue = box("3.38", 3.38, "");
        r->res = box("2.72", 2.72, "GΩ");
        // In PI the main value is the ratio, so the over-range flags mark the two resistances
        // instead: ">2.72 GΩ" and ">9.20 GΩ". lcdGreaterSign keeps its space although resOver is
        // set.
        r->resOver = true;
        r->res2 = box("9.20", 9.2, "GΩ");
        r->res2Over = true;
        r->lc = box("272", 272, "nA");
        r->vset = intBox(2500);
        r->vout = intBox(2500);
        r->testTime = packTime(10, 0);
        r->timeSet = packTime(1, 0);
        r->timeSet2 = packTime(10, 0);
        QTest::newRow("PI, both over range") << r.staticCast<DMMData>()
            << rows(Panel().voltages("272 nA", "2500 V", "2500 V").set("lcdTop1", "PI")
                        .set("lcdMain", "3.38 ").set("lcdRight1", "RES1:")
                        .set("lcdRight11", ">2.72 GΩ").set("lcdRight2", "RES2:")
                        .set("lcdRight21", ">9.20 GΩ").set("lcdRight3", "Time:")
                        .set("lcdRight31", "10:00").set("style:lcdTesting", Lamp)
                        .set("lcdTimeSet1", "Time-Set1:").set("lcdTimeSet11", "01:00")
                        .set("lcdTimeSet2", "Time-Set2:").set("lcdTimeSet21", "10:00"));
    }
    {
        auto r = make.make<DMMDataDAR>(DMMData::dmDAR, false);
        r->darValue = box("1.38", 1.38, "");
        r->res = box("1.04", 1.04, "GΩ");
        r->res2 = box("1.44", 1.44, "GΩ");
        // Only the second resistance is over range. The first gets a space where the mark would
        // be, giving " 1.04 GΩ" beside ">1.44 GΩ".
        r->res2Over = true;
        r->lc = box("694", 694, "nA");
        r->vset = intBox(1000);
        r->vout = intBox(0);
        r->testTime = packTime(1, 0);
        r->timeSet = packTime(0, 15);
        r->timeSet2 = packTime(1, 0);
        QTest::newRow("DAR, second over range, idle") << r.staticCast<DMMData>()
            << rows(Panel().voltages("694 nA", "1000 V", "0 V").set("lcdTop1", "DAR")
                        .set("lcdMain", "1.38 ").set("lcdRight1", "RES1:")
                        .set("lcdRight11", " 1.04 GΩ").set("lcdRight2", "RES2:")
                        .set("lcdRight21", ">1.44 GΩ").set("lcdRight3", "Time:")
                        .set("lcdRight31", "01:00").set("lcdTimeSet1", "Time-Set1:")
                        .set("lcdTimeSet11", "00:15").set("lcdTimeSet2", "Time-Set2:")
                        .set("lcdTimeSet21", "01:00"));
    }
    struct Verdict { int result; const char *text; const char *style; };
    // Zero means no verdict: empty text and no style, which also proves that a colour left from
    // before is cleared. Of the values tried only 2 passes; 255, the largest a quint8 holds,
    // stands for codes with no meaning of their own and must read as FAIL.
    const Verdict verdicts[] = {
        {0, "", ""}, {1, "FAIL", "color:#ff0000"}, {2, "PASS", "color:#00ff00"},
        {3, "FAIL", "color:#ff0000"}, {255, "FAIL", "color:#ff0000"},
    };
    for (const Verdict &v : verdicts) {
        auto r = make.make<DMMDataCOMP>(DMMData::dmCOMP, true);
        r->res = box("35.2", 35.2, "MΩ");
        // Result 3 is the over-range case, so this row alone expects ">" beside the main value as
        // well as FAIL.
        r->resOver = v.result == 3;
        r->resComp = intBox(100, "MΩ");
        r->result = quint8(v.result);
        r->lc = box("14.2", 14.2, "uA");
        r->vset = intBox(500);
        r->vout = intBox(490);
        r->irTime = packTime(3, 3); // not shown in COMP mode
        QTest::addRow("COMP result %d", v.result) << r.staticCast<DMMData>()
            << rows(Panel().voltages("14.2 uA", "500 V", "490 V").set("lcdTop1", "COMP")
                        .set("lcdMain", "35.2 MΩ").set("lcdRight1", "RES-COMP:")
                        .set("lcdRight11", "100 MΩ").set("lcdRight2", "Result:")
                        .set("lcdRight21", v.text).set("style:lcdRight21", v.style)
                        .set("style:lcdTesting", Lamp)
                        .set("lcdGreaterSign", v.result == 3 ? ">" : " "));
    }
    {
        auto r = make.make<DMMDataCAP>(DMMData::dmCAP, true);
        r->cap = box("0.25", 0.25, "μF");
        r->vset = intBox(500);
        QTest::newRow("CAP testing") << r.staticCast<DMMData>()
            << rows(Panel().set("lcdTop1", "CAP").set("lcdLeft1", "Vset:")
                        .set("lcdVSet", "500 V").set("lcdMain", "0.25 μF")
                        .set("style:lcdTesting", Lamp));
    }
    {
        auto r = make.make<DMMDataCAP>(DMMData::dmCAP, false);
        r->cap = box("LO", 0, "μF");
        // Unlike an over-range reading, a low one sets no sign: the text "LO" tells it, and
        // lcdGreaterSign stays a space.
        r->low = true;
        r->vset = intBox(500);
        QTest::newRow("CAP below range, idle") << r.staticCast<DMMData>()
            << rows(Panel().set("lcdTop1", "CAP").set("lcdLeft1", "Vset:")
                        .set("lcdVSet", "500 V").set("lcdMain", "LO μF"));
    }
    {
        auto r = make.make<DMMDataVOLT>(DMMData::dmVOLT, true);
        r->volt = box("-12", -12, "V");
        r->acdc = QStringLiteral("DC");
        // The text already carries its minus sign, so the panel must show "-12 V" and not add a
        // second one. The record is marked as testing, yet no lamp style is expected.
        r->negative = true;
        QTest::newRow("VOLT, lamp off although testing") << r.staticCast<DMMData>()
            << rows(Panel().set("lcdTop1", "VOLT").set("lcdMain", "-12 V")
                        .set("lcdRight11", "DC"));
    }
    {
        auto r = make.make<DMMDataRES>(DMMData::dmRES, true);
        r->res = box("OL", 0, "Ω");
        // Here the mark appears together with the text "OL", and the unit is still shown after it.
        r->over = true;
        QTest::newRow("RES over range") << r.staticCast<DMMData>()
            << rows(Panel().set("lcdTop1", "RES").set("lcdMain", "OL Ω")
                        .set("style:lcdTesting", Lamp).set("lcdGreaterSign", ">"));
    }
    {
        auto r = make.make<DMMDataRES>(DMMData::dmRES, false);
        r->res = box("0.52", 0.52, "Ω");
        QTest::newRow("RES idle") << r.staticCast<DMMData>()
            << rows(Panel().set("lcdTop1", "RES").set("lcdMain", "0.52 Ω"));
    }
}

void TestWindowPanel::panel()
{
    QFETCH(QSharedPointer<DMMData>, record);
    QFETCH(QStringList, expected);
    QCOMPARE(expected.size(), FieldCount);

    Window w;
    // Must come before the reading: a field the window fails to write then still says "stale" and
    // can't match by accident.
    dirtyPanel(w);
    w.live(record);
    QCOMPARE(shown(w), expected);
    // Fields that nothing writes keep the form's empty text.
    for (const char *name : {"lcdTop2", "lcdMainTop", "lcdMainBottom", "lcdGreaterSign_2",
                             "lcdGreaterSign_6", "lcdHeader1_3", "lcdHeader3_3"})
        QCOMPARE(w.label(name), QString());
}

void TestWindowPanel::unknownModeLeavesPanel()
{
    Window w;
    RecordFactory make;
    // A known reading comes first, so the panel, the table and the chart hold something that the
    // odd record could disturb.
    w.live(make.pi(3.5));
    const QStringList before = shown(w);
    const int rows = w.liveRows();
    const int points = w.points();

    // The record is otherwise ordinary, with a valid resistance, so only its mode can be the
    // reason for ignoring it. No row, no chart point and no new title may come from it.
    auto odd = make.make<DMMDataIR>(static_cast<DMMData::DataMode>(9));
    odd->res = box("1.00", 1.0, "GΩ");
    w.live(odd);
    QCOMPARE(shown(w), before);
    QCOMPARE(w.liveRows(), rows);
    QCOMPARE(w.points(), points);
    QCOMPARE(w.chartTitle(), QStringLiteral("PI"));
}

// The panel shows every reading, whatever the recording rules make of it.
void TestWindowPanel::panelFollowsEveryReading_data()
{
    QTest::addColumn<int>("samplePoints");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("storedPage");
    QTest::addColumn<int>("expectedRows");

    // Three readings are sent in each row of this table. A samplePoints of -1 sets no limit, so
    // all three are stored; 1 stops after the first, and a pause stores none.
    QTest::newRow("recording") << -1 << false << false << 3;
    QTest::newRow("paused") << -1 << true << false << 0;
    QTest::newRow("limit reached") << 1 << false << false << 1;
    QTest::newRow("stored page shown") << -1 << false << true << 3;
}

void TestWindowPanel::panelFollowsEveryReading()
{
    QFETCH(int, samplePoints);
    QFETCH(bool, paused);
    QFETCH(bool, storedPage);
    QFETCH(int, expectedRows);

    Window::Settings settings;
    settings.samplePoints = samplePoints;
    Window w(settings);
    if (paused)
        w.action("actionPause")->trigger();
    if (storedPage)
        w.pages()->setCurrentIndex(1);

    RecordFactory make;
    for (double value : {100.0, 200.0, 300.0}) {
        w.live(make.ir(value));
        // Checked inside the loop, so each reading must reach the panel, not just the last: 100.0
        // is expected as "100.00 MΩ", then 200.00 and 300.00.
        QCOMPARE(w.label("lcdMain"), QStringLiteral("%1 MΩ").arg(value, 0, 'f', 2));
    }
    w.pages()->setCurrentIndex(0);
    QCOMPARE(w.liveRows(), expectedRows);
}

// Readings faster than the eye: every one goes into the table and the chart's data, but
// the panel, the table's scrolling and the chart's redraw follow at a paced rate: the first
// reading after a quiet spell at once, the newest one at the end of the period.
void TestWindowPanel::burstIsShownPaced()
{
    Window w;
    auto *pacer = w.window->findChild<DisplayPacer *>();
    QVERIFY(pacer);
    auto *main = w.find<QLabel>("lcdMain");
    // Two full periods without readings make the pacer quiet, so that the next reading counts as
    // the first after a pause.
    QTest::qWait(2 * DisplayPacer::PeriodMs);
    RecordFactory make;
    // Emitted straight from the meter object. No events are processed before the comparison, so
    // the text has to be set during the emit itself.
    emit w.dmm()->updateLiveData(make.ir(100));
    QCOMPARE(main->text(), QStringLiteral("100.00 MΩ"));

    // Taken after the first reading, so that only refreshes caused by the burst are counted.
    const qint64 before = pacer->refreshes();
    constexpr int Burst = 300;
    // The values run from 101 to 400. With 300 readings the check below allows at most 29
    // refreshes, since the difference must be less than 30.
    for (int i = 1; i <= Burst; ++i)
        emit w.dmm()->updateLiveData(make.ir(100 + i));
    // However slow this machine, far fewer refreshes than readings.
    QVERIFY2(pacer->refreshes() - before < Burst / 10,
             qPrintable(QString::number(pacer->refreshes() - before)));
    // Waits with the event loop running, which lets the refresh at the end of the period take
    // place. The newest reading must win: 100 + 300 gives "400.00 MΩ".
    QTRY_COMPARE(main->text(), QStringLiteral("%1.00 MΩ").arg(100 + Burst));
    QCOMPARE(pacer->pending(), 0);
    // Pacing must not drop data: the first reading and the 300 of the burst make 301 rows and as
    // many chart points.
    QCOMPARE(w.liveModel()->rowCount(), Burst + 1);
    QCOMPARE(w.points(), Burst + 1);
}

// The test class is declared in a source file, not a header, so the moc output has to be included
// below it.
QTEST_MAIN(TestWindowPanel)
#include "tst_window_panel.moc"
