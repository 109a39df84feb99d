/*
 * Checks the arithmetic behind a report without rendering anything. The tests climb in steps: unit
 * conversion, reading a resistance off a curve at a given time, ratios and the temperature factor,
 * then the verdict that combines them. Most cases are table rows whose curves are text in MΩ,
 * turned into samples by the fixture, while expected values in MΩ are scaled to ohms just before
 * comparing. NaN in a row stands for a value that is not given or not expected.
 */
#include "ReportFigures.h"
#include "ReportFixture.h"
#include "SiValue.h"

#include <QtTest>

#include <cmath>

using namespace ReportFixture;

// Lets addColumn and QFETCH carry the enum inside a QVariant.
Q_DECLARE_METATYPE(Reading::State)

class TestReportFigures : public QObject
{
    Q_OBJECT
private slots:
    void siValues_data();
    void siValues();
    void resistanceAt_data();
    void resistanceAt();
    void ratios();
    void temperatureFactor_data();
    void temperatureFactor();
    void verdict_data();
    void verdict();
    void instrumentRatioTest();
};

// Each row scales a displayed number to ohms or amperes, as 2.5 GΩ to 2.5e9. The flag "current"
// picks which of the two conversions is called.
void TestReportFigures::siValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("current");
    QTest::addColumn<double>("expected");

    QTest::newRow("MΩ") << 25.0 << QStringLiteral("MΩ") << false << 25e6;
    QTest::newRow("GΩ") << 2.5 << QStringLiteral("GΩ") << false << 2.5e9;
    QTest::newRow("TΩ") << 10.0 << QStringLiteral("TΩ") << false << 10e12;
    // Without a unit the scale is unknown, so the result is NaN and not a bare 5.
    QTest::newRow("unit byte unknown") << 5.0 << QString() << false << none;
    // The lowest 32-bit integer is refused even though its unit is a valid one.
    QTest::newRow("cut NaN reading") << -2147483648.0 << QStringLiteral("GΩ") << false << none;
    QTest::newRow("infinite") << double(INFINITY) << QStringLiteral("MΩ") << false << none;
    QTest::newRow("nA") << 0.5 << QStringLiteral("nA") << true << 0.5e-9;
    QTest::newRow("uA") << 1.06 << QStringLiteral("uA") << true << 1.06e-6;
    QTest::newRow("mA") << 2.0 << QStringLiteral("mA") << true << 2e-3;
    // The number is fine, but amperes() must not accept a resistance unit.
    QTest::newRow("resistance unit on a current") << 2.0 << QStringLiteral("GΩ") << true << none;
}

void TestReportFigures::siValues()
{
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(bool, current);
    QFETCH(double, expected);
    const ValueBox box{QString::number(value), value, unit};
    const double si = current ? SiValue::amperes(box) : SiValue::ohms(box);
    // NaN is unequal even to itself, so it gets its own check.
    if (std::isnan(expected))
        QVERIFY2(std::isnan(si), qPrintable(QString::number(si)));
    else
        QCOMPARE(si, expected);
}

// Reading a curve at time t: a sample at t is taken as it is, otherwise the two usable neighbours
// are joined by a straight line. Outside the curve there is no value. If a sample used is above
// range, the result is only a lower bound and is marked so.
void TestReportFigures::resistanceAt_data()
{
    QTest::addColumn<QString>("curve");
    QTest::addColumn<double>("t");
    QTest::addColumn<Reading::State>("state");
    QTest::addColumn<double>("mohm");

    QTest::newRow("exact hit") << "0:10 30:200 60:300" << 30.0 << Reading::Value << 200.0;
    QTest::newRow("interpolated midway") << "50:100 70:300" << 60.0 << Reading::Value << 200.0;
    // Three quarters of the way from 0 s to 40 s: 100 + 400 * 30 / 40 = 400. A plain average of
    // the neighbours would give 300 and still pass the midway row.
    QTest::newRow("interpolated off-centre") << "0:100 40:500" << 30.0 << Reading::Value << 400.0;
    // Two samples share 60 s; the earlier one in the list counts, so 100 and not 150.
    QTest::newRow("first reading at t wins") << "59:90 60:100 60:150 61:160" << 60.0
                                              << Reading::Value << 100.0;
    // No extrapolation to the left: 15 s lies before the first sample at 20 s.
    QTest::newRow("before the first reading") << "20:100 30:200" << 15.0 << Reading::Absent << 0.0;
    // Ending one second early is enough to have no 10-minute value; the last reading is not
    // carried forward.
    QTest::newRow("missing 10-minute point") << "0:100 599:900" << 600.0 << Reading::Absent
                                              << 0.0;
    QTest::newRow("exact hit on the last reading") << "0:100 600:900" << 600.0 << Reading::Value
                                                    << 900.0;
    QTest::newRow("above range exact") << "30:100 60:>2000 90:>2000" << 60.0
                                        << Reading::AboveRange << 2000.0;
    // The line gives (1000 + 2000) / 2 = 1500, but since one end is only a bound, the result is a
    // bound too. The next row has the bound on the other side.
    QTest::newRow("above range after t") << "50:1000 70:>2000" << 60.0 << Reading::AboveRange
                                          << 1500.0;
    QTest::newRow("above range before t") << "50:>2000 70:2200" << 60.0 << Reading::AboveRange
                                           << 2100.0;
    // The flag at 10 s must not spread: only the neighbours at 50 s and 70 s form the value at 60
    // s.
    QTest::newRow("above range elsewhere") << "10:>2000 50:100 70:300" << 60.0 << Reading::Value
                                            << 200.0;
    // The NaN sample sits exactly at t, yet it is no hit; the line runs over it from 50 s to 70 s.
    QTest::newRow("unusable reading skipped") << "50:100 60:nan 70:300" << 60.0 << Reading::Value
                                               << 200.0;
    QTest::newRow("empty test") << "" << 15.0 << Reading::Absent << 0.0;
}

void TestReportFigures::resistanceAt()
{
    QFETCH(QString, curve);
    QFETCH(double, t);
    QFETCH(Reading::State, state);
    QFETCH(double, mohm);
    // The fetched string named curve hides the fixture's function of that name, hence the full
    // qualification.
    const Reading r = ReportFigures::resistanceAt(ReportFixture::curve(curve), t);
    QCOMPARE(r.state, state);
    // An absent reading has no resistance to compare; the 0.0 in those rows is a filler.
    if (state != Reading::Absent)
        QCOMPARE(r.ohm, mohm * 1e6);
}

// A ratio exists only between two real values: 300 MΩ over 100 MΩ is 3. A bound on either side, an
// absent reading or a zero divisor gives an empty result, so that no made-up PI or DAR reaches a
// verdict.
void TestReportFigures::ratios()
{
    const Reading a{Reading::Value, 300e6};
    const Reading b{Reading::Value, 100e6};
    const Reading above{Reading::AboveRange, 300e6};
    QCOMPARE(ReportFigures::ratio(a, b).value(), 3.0);
    QVERIFY(!ReportFigures::ratio(above, b));
    QVERIFY(!ReportFigures::ratio(a, above));
    QVERIFY(!ReportFigures::ratio(a, Reading{}));
    QVERIFY(!ReportFigures::ratio(a, Reading{Reading::Value, 0.0}));
}

// The factor doubles for each 10 °C of rise and is 1 at 40 °C: 20 °C gives 0.5^2 = 0.25, and 35 °C
// gives 0.5^0.5, about 0.707.
void TestReportFigures::temperatureFactor_data()
{
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("kT");
    QTest::newRow("20 °C") << 20.0 << 0.25;
    QTest::newRow("40 °C") << 40.0 << 1.0;
    QTest::newRow("60 °C") << 60.0 << 4.0;
    QTest::newRow("35 °C") << 35.0 << std::pow(0.5, 0.5);
}

void TestReportFigures::temperatureFactor()
{
    QFETCH(double, celsius);
    QFETCH(double, kT);
    // For doubles QCOMPARE allows a tiny relative difference, which absorbs rounding in the power.
    QCOMPARE(ReportFigures::temperatureFactor(celsius), kT);
}

// Each row gives a curve and the nameplate data, then the corrected one-minute resistance and
// three result keys. One fail makes the whole verdict fail; otherwise a part that is needed but
// not assessed makes it incomplete. An expected r60At40M of NaN means the corrected value must be
// unknown.
void TestReportFigures::verdict_data()
{
    QTest::addColumn<QString>("curve");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QString>("winding");
    QTest::addColumn<QString>("thermalClass");
    QTest::addColumn<double>("ratedKv");
    QTest::addColumn<double>("r60At40M");
    QTest::addColumn<QString>("ir");
    QTest::addColumn<QString>("pi");
    QTest::addColumn<QString>("overall");

    const QString good = QStringLiteral("0:50 15:150 30:180 60:200 600:500"); // PI 2.5
    QTest::newRow("form, 40 °C, passes") << good << 40.0 << "form" << "F" << none << 200.0
                                         << "pass" << "pass" << "pass";
    // 400 MΩ * 0.25 = 100 MΩ. The limit itself still passes.
    QTest::newRow("20 °C: exactly the minimum") << QStringLiteral("60:400 600:1000") << 20.0
                                                << "form" << "F" << none << 100.0 << "pass"
                                                << "pass" << "pass";
    // 300 MΩ would pass uncorrected; times 0.25 it is 75 MΩ and fails. The PI of 3 does not rescue
    // the verdict.
    QTest::newRow("20 °C: below after correction") << QStringLiteral("60:300 600:900") << 20.0
                                                   << "form" << "F" << none << 75.0 << "fail"
                                                   << "pass" << "fail";
    QTest::newRow("60 °C: corrected up") << QStringLiteral("60:30 600:90") << 60.0 << "form"
                                         << "F" << none << 120.0 << "pass" << "pass" << "pass";
    // The same 6 MΩ passes at 0.69 kV and fails at 1.0 kV, so the stricter minimum starts at
    // exactly 1 kV.
    QTest::newRow("form below 1 kV") << QStringLiteral("60:6 600:15") << 40.0 << "form" << "F"
                                     << 0.69 << 6.0 << "pass" << "pass" << "pass";
    QTest::newRow("form at 1 kV") << QStringLiteral("60:6 600:15") << 40.0 << "form" << "F"
                                  << 1.0 << 6.0 << "fail" << "pass" << "fail";
    QTest::newRow("random-wound passes") << QStringLiteral("60:6 600:15") << 40.0 << "random"
                                         << "F" << none << 6.0 << "pass" << "pass" << "pass";
    QTest::newRow("random-wound fails") << QStringLiteral("60:4 600:10") << 40.0 << "random"
                                        << "F" << none << 4.0 << "fail" << "pass" << "fail";
    // The minimum in MΩ is the rated kV plus one, 7.6 here, so 7.5 fails and the next row's 8
    // passes.
    QTest::newRow("pre-1970 6.6 kV fails") << QStringLiteral("60:7.5 600:20") << 40.0
                                           << "pre1970" << "F" << 6.6 << 7.5 << "fail" << "pass"
                                           << "fail";
    QTest::newRow("pre-1970 6.6 kV passes") << QStringLiteral("60:8 600:20") << 40.0
                                            << "pre1970" << "F" << 6.6 << 8.0 << "pass"
                                            << "pass" << "pass";
    // Here the minimum depends on the rated voltage, so without it even 800 MΩ cannot be judged.
    QTest::newRow("pre-1970 without kV") << QStringLiteral("60:800 600:2000") << 40.0
                                         << "pre1970" << "F" << none << 800.0 << "not assessed"
                                         << "pass" << "incomplete";

    // 320 / 200 = 1.6, a PI that is enough for class A but not for B or F.
    const QString pi16 = QStringLiteral("60:200 600:320");
    QTest::newRow("class A: PI 1.6 passes") << pi16 << 40.0 << "form" << "A" << none << 200.0
                                            << "pass" << "pass" << "pass";
    QTest::newRow("class B: PI 1.6 fails") << pi16 << 40.0 << "form" << "B" << none << 200.0
                                           << "pass" << "fail" << "fail";
    QTest::newRow("class F: PI 1.6 fails") << pi16 << 40.0 << "form" << "F" << none << 200.0
                                           << "pass" << "fail" << "fail";
    // A PI exactly at the minimum passes.
    QTest::newRow("class H: PI 2.0 passes") << QStringLiteral("60:200 600:400") << 40.0 << "form"
                                            << "H" << none << 200.0 << "pass" << "pass" << "pass";

    // The PI of 1.1 would fail, but above 5000 MΩ it is not judged, and unlike a missing PI this
    // does not make the verdict incomplete.
    QTest::newRow("above 5000 MΩ: PI waived") << QStringLiteral("60:6000 600:6600") << 40.0
                                               << "form" << "F" << none << 6000.0 << "pass"
                                               << "not assessed" << "pass";
    // The waiver needs more than 5000 MΩ, so at the limit the PI of 1.1 counts and fails.
    QTest::newRow("exactly 5000 MΩ: PI judged") << QStringLiteral("60:5000 600:5500") << 40.0
                                                 << "form" << "F" << none << 5000.0 << "pass"
                                                 << "fail" << "fail";
    // The waiver looks at the corrected value: 2000 MΩ * 4 = 8000 MΩ.
    QTest::newRow("5000 MΩ only after correction") << QStringLiteral("60:2000 600:2200") << 60.0
                                                    << "form" << "F" << none << 8000.0 << "pass"
                                                    << "not assessed" << "pass";

    QTest::newRow("missing 10-minute point") << QStringLiteral("0:50 60:200 300:350") << 40.0
                                             << "form" << "F" << none << 200.0 << "pass"
                                             << "not assessed" << "incomplete";
    QTest::newRow("missing 1-minute point") << QStringLiteral("0:50 45:200") << 40.0 << "form"
                                            << "F" << none << none << "not assessed"
                                            << "not assessed" << "incomplete";
    // The minimum at 40 °C is missed already, and no PI could change that.
    QTest::newRow("missing PI does not hide a fail") << QStringLiteral("0:5 60:20") << 40.0
                                                     << "form" << "F" << none << 20.0 << "fail"
                                                     << "not assessed" << "fail";
    // The PI divides two readings of the same test, 500 / 200, and needs no temperature; only the
    // resistance check does.
    QTest::newRow("no temperature given") << good << none << "form" << "F" << none << none
                                          << "not assessed" << "pass" << "incomplete";

    // A lower bound already over the minimum proves a pass. No PI can be formed from bounds, but
    // the resistance is over 5000 MΩ, so none is needed.
    QTest::newRow("above range at 1 min: lower bound passes")
        << QStringLiteral("30:>10000000 60:>10000000 600:>10000000") << 40.0 << "form" << "F"
        << none << 10000000.0 << "pass" << "not assessed" << "pass";
    // Again no PI, but 1000 MΩ is too low for the waiver, so the verdict stays incomplete.
    QTest::newRow("above range at 10 min: no PI") << QStringLiteral("60:1000 600:>5000") << 40.0
                                                  << "form" << "F" << none << 1000.0 << "pass"
                                                  << "not assessed" << "incomplete";
    // At 0 °C the factor is 0.5^4 = 1/16, so the bound becomes 62.5 MΩ. The true value may lie on
    // either side of 100 MΩ, so neither pass nor fail is justified.
    QTest::newRow("lower bound under the minimum proves nothing")
        << QStringLiteral("60:>1000 600:>1000") << 0.0 << "form" << "F" << none << 62.5
        << "not assessed" << "not assessed" << "incomplete";
}

void TestReportFigures::verdict()
{
    QFETCH(QString, curve);
    QFETCH(double, celsius);
    QFETCH(QString, winding);
    QFETCH(QString, thermalClass);
    QFETCH(double, ratedKv);
    QFETCH(double, r60At40M);
    QFETCH(QString, ir);
    QFETCH(QString, pi);
    QFETCH(QString, overall);

    InsulationTest test;
    test.samples = ReportFixture::curve(curve);
    ReportOptions options;
    // A missing temperature or voltage stays unset in the options; NaN itself is not passed on.
    if (!std::isnan(celsius))
        options.temperatureC = celsius;
    if (!std::isnan(ratedKv))
        options.ratedKv = ratedKv;
    options.winding = ReportOptions::windingFromKey(winding).value();
    options.thermalClass = ReportOptions::classFromKey(thermalClass).value();

    const TestFigures f = ReportFigures::compute(test, options);
    if (std::isnan(r60At40M))
        QVERIFY(!f.r60At40.known());
    else
        QVERIFY(qFuzzyCompare(f.r60At40.ohm, r60At40M * 1e6));
    QCOMPARE(TestFigures::resultKey(f.ir), ir);
    QCOMPARE(TestFigures::resultKey(f.piResult), pi);
    QCOMPARE(TestFigures::overallKey(f.overall), overall);
}

// PI and DAR tests give their two readings at the set times, not the RES1 curve.
void TestReportFigures::instrumentRatioTest()
{
    // The samples stay flat at 2720 MΩ and would give a PI of 1. The two stored results must be
    // used instead: 9.2 / 2.72, about 3.38, which passes.
    InsulationTest test;
    test.mode = DMMData::dmPI;
    test.samples = ReportFixture::curve("0:nan 60:2720 300:2720 600:2720");
    test.durationS = 600;
    test.timeSetS = 60;
    test.timeSet2S = 600;
    test.res1Ohm = 2.72e9;
    test.res2Ohm = 9.2e9;
    ReportOptions options;
    options.temperatureC = 40.0;

    TestFigures f = ReportFigures::compute(test, options);
    QCOMPARE(f.at(60).ohm, 2.72e9);
    QCOMPARE(f.at(600).ohm, 9.2e9);
    QVERIFY(!f.at(30).known());
    QVERIFY(qFuzzyCompare(f.pi.value(), 9.2 / 2.72));
    QCOMPARE(f.overall, TestFigures::Overall::Pass);

    // Stopped before Time-Set2: RES2 is not a reading yet.
    test.durationS = 300;
    // Only the duration has changed. res2Ohm still holds 9.2e9, so the 10-minute reading must be
    // refused because 300 s is short of timeSet2S.
    f = ReportFigures::compute(test, options);
    QVERIFY(!f.at(600).known());
    QCOMPARE(f.overall, TestFigures::Overall::Incomplete);
}

// No application object is created, so nothing tested here may need one.
QTEST_APPLESS_MAIN(TestReportFigures)
#include "tst_report_figures.moc"
