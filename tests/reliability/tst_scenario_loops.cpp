// Scenarios whose loops yield nothing. The player must reach the end instead of spinning
// inside the reader's call for ever, which would hang the read thread and every close()
// that waits for it; a skipped repeat must not keep the steps after it from playing.
// Giving up on a loop is a failure with a reason, never the scenario's quiet end.

#include "Scenario.h"
#include "ScenarioPlayer.h"

#include <QtTest>

#include <memory>

using namespace VirtualInstrument;

class TestScenarioLoops : public QObject
{
    Q_OBJECT
private slots:
    void playsToTheEnd_data();
    void playsToTheEnd();
};

void TestScenarioLoops::playsToTheEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("events"); // R report, E failed read, U unplugged, . end
    QTest::addColumn<bool>("gaveUp");    // the end is a failure: the loop bound was reached

    QTest::newRow("forever over a zero-count repeat")
        << "repeat forever\nrepeat 0\nraw 01\nend\nend" << "." << true;
    QTest::newRow("forever over an empty repeat") << "repeat forever\nrepeat 3\nend\nend" << "." << true;
    QTest::newRow("forever over settings only") << "repeat forever\ninterval 5\nend" << "." << true;
    QTest::newRow("two million settings, then a frame")
        << "raw 01\nrepeat 2000000\ninterval 5\nend\nraw 02" << "R." << true;
    QTest::newRow("skipped repeat, then a frame")
        << "repeat 2\nrepeat 0\nraw 01\nend\nraw 02\nend" << "RR." << false;
    QTest::newRow("empty loop, then a frame") << "repeat 5\nend\nraw 01\nerrors 1" << "RE." << false;
    QTest::newRow("settings below the bound, then a frame")
        << "repeat 900000\ninterval 5\nend\nraw 01" << "R." << false;
    QTest::newRow("unplug ends the play") << "repeat forever\nrepeat 0\nend\nunplug\nend" << "U" << false;
}

void TestScenarioLoops::playsToTheEnd()
{
    QFETCH(QString, text);
    QFETCH(QString, events);
    QFETCH(bool, gaveUp);

    auto scenario = std::make_shared<Scenario>();
    QString error;
    QVERIFY2(Scenario::parse(text, QString(), scenario.get(), &error), qPrintable(error));
    ScenarioPlayer player(scenario);
    QString seen;
    for (int i = 0; i < 20; ++i) {
        const ScenarioPlayer::Event &event = player.peek();
        if (event.kind == ScenarioPlayer::Event::End) {
            seen += QLatin1Char('.');
            break;
        }
        if (event.kind == ScenarioPlayer::Event::Unplugged) {
            seen += QLatin1Char('U');
            break;
        }
        seen += event.kind == ScenarioPlayer::Event::Report ? QLatin1Char('R') : QLatin1Char('E');
        player.take();
    }
    QCOMPARE(seen, events);
    QCOMPARE(!player.failure().isEmpty(), gaveUp);
}

QTEST_GUILESS_MAIN(TestScenarioLoops)
#include "tst_scenario_loops.moc"
