// Scenarios whose loops yield nothing. The player must reach the end instead of spinning
// inside the reader's call for ever, which would hang the read thread and every close()
// that waits for it; a skipped repeat must not keep the steps after it from playing.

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

    QTest::newRow("forever over a zero-count repeat")
        << "repeat forever\nrepeat 0\nraw 01\nend\nend" << ".";
    QTest::newRow("forever over an empty repeat") << "repeat forever\nrepeat 3\nend\nend" << ".";
    QTest::newRow("forever over settings only") << "repeat forever\ninterval 5\nend" << ".";
    QTest::newRow("skipped repeat, then a frame")
        << "repeat 2\nrepeat 0\nraw 01\nend\nraw 02\nend" << "RR.";
    QTest::newRow("empty loop, then a frame") << "repeat 5\nend\nraw 01\nerrors 1" << "RE.";
    QTest::newRow("unplug ends the play") << "repeat forever\nrepeat 0\nend\nunplug\nend" << "U";
}

void TestScenarioLoops::playsToTheEnd()
{
    QFETCH(QString, text);
    QFETCH(QString, events);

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
}

QTEST_GUILESS_MAIN(TestScenarioLoops)
#include "tst_scenario_loops.moc"
