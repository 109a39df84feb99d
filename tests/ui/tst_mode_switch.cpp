#include "ModeSwitch.h"

#include <QStringList>
#include <QTest>

// Which mode changes each event asks for, without a window: the table and the chart must
// follow the instrument, the pages and a kept session, and rebuild only when they must.
class TestModeSwitch : public QObject
{
    Q_OBJECT
private slots:
    void startBindsBothSides();
    void events_data();
    void events();
    void sessions_data();
    void sessions();
};

namespace {

enum Event
{
    LiveOnLivePage,
    LiveOnStoredPage,
    StoredRecord,
    LivePage,
    StoredPage
};

const auto IR = int(DMMData::dmIR);
const auto PI = int(DMMData::dmPI);
const auto DAR = int(DMMData::dmDAR);
const auto RES = int(DMMData::dmRES);

// "Live PI chart; Stored IR chart": what a table row expects, readable at a glance.
QString describe(const ModeSwitch::Changes &changes)
{
    QStringList parts;
    for (const ModeSwitch::Change &change : changes) {
        QString part = QString::fromLatin1(change.side == ModeSwitch::Live ? "Live " : "Stored ") +
                       DMMData::modeText(change.mode);
        if (change.chart)
            part += QLatin1String(" chart");
        parts << part;
    }
    return parts.join(QLatin1String("; "));
}

// A switch that binds these modes and last charted the live side or the stored one,
// reached through the events the window sees.
ModeSwitch at(int liveMode, int storedMode, bool liveShown)
{
    ModeSwitch modes;
    modes.change(ModeSwitch::Live, liveMode, false);
    modes.storedArrived(storedMode);
    if (liveShown)
        modes.liveRecorded(liveMode, true);
    return modes;
}

} // namespace

void TestModeSwitch::startBindsBothSides()
{
    // Neither side has a mode yet, so the unforced start binds IR on both.
    ModeSwitch modes;
    QCOMPARE(describe(modes.change(ModeSwitch::Live, IR, false)), QString("Live IR chart"));
    QCOMPARE(describe(modes.change(ModeSwitch::Stored, IR, false)), QString("Stored IR chart"));
    QVERIFY(modes.liveShown());
    QCOMPARE(describe(modes.change(ModeSwitch::Live, IR, false)), QString());
}

void TestModeSwitch::events_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<bool>("liveShown");
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<bool>("liveShownAfter");

    QTest::newRow("live reading, same mode")
        << IR << IR << true << int(LiveOnLivePage) << IR << "" << true;
    QTest::newRow("live reading, new mode")
        << IR << IR << true << int(LiveOnLivePage) << PI << "Live PI chart" << true;
    QTest::newRow("first live reading after stored records rebuilds the chart")
        << IR << IR << false << int(LiveOnLivePage) << IR << "Live IR chart" << true;
    QTest::newRow("live reading on the Stored page: the table follows, the chart stays")
        << IR << DAR << false << int(LiveOnStoredPage) << PI << "Live PI" << false;
    QTest::newRow("live reading on the Stored page, same mode")
        << IR << DAR << false << int(LiveOnStoredPage) << IR << "" << false;
    QTest::newRow("live reading of no known mode")
        << IR << IR << false << int(LiveOnLivePage) << 9 << "" << false;
    QTest::newRow("stored record after live readings rebuilds the chart")
        << IR << IR << true << int(StoredRecord) << IR << "Stored IR chart" << false;
    QTest::newRow("stored record, same mode")
        << IR << PI << false << int(StoredRecord) << PI << "" << false;
    QTest::newRow("stored record, new mode")
        << IR << PI << false << int(StoredRecord) << RES << "Stored RES chart" << false;
    QTest::newRow("stored record of no known mode")
        << IR << IR << true << int(StoredRecord) << -1 << "" << true;
    QTest::newRow("Live page rebuilds its mode, the flag stays")
        << PI << DAR << false << int(LivePage) << 0 << "Live PI chart" << false;
    QTest::newRow("Stored page rebuilds its mode, the flag stays")
        << PI << DAR << true << int(StoredPage) << 0 << "Stored DAR chart" << true;
}

void TestModeSwitch::events()
{
    QFETCH(int, liveMode);
    QFETCH(int, storedMode);
    QFETCH(bool, liveShown);
    QFETCH(int, event);
    QFETCH(int, mode);
    QFETCH(QString, changes);
    QFETCH(bool, liveShownAfter);

    ModeSwitch modes = at(liveMode, storedMode, liveShown);
    QCOMPARE(modes.liveShown(), liveShown);
    ModeSwitch::Changes made;
    switch (event) {
    case LiveOnLivePage:
        made = modes.liveRecorded(mode, true);
        break;
    case LiveOnStoredPage:
        made = modes.liveRecorded(mode, false);
        break;
    case StoredRecord:
        made = modes.storedArrived(mode);
        break;
    case LivePage:
        made = modes.pageShown(ModeSwitch::Live);
        break;
    case StoredPage:
        made = modes.pageShown(ModeSwitch::Stored);
        break;
    }
    QCOMPARE(describe(made), changes);
    QCOMPARE(modes.liveShown(), liveShownAfter);
    // The modes bound are those of the last change of each side.
    for (const ModeSwitch::Change &change : made)
        QCOMPARE(int(change.side == ModeSwitch::Live ? modes.liveMode() : modes.storedMode()),
                 int(change.mode));
}

void TestModeSwitch::sessions_data()
{
    QTest::addColumn<bool>("anyLive");
    QTest::addColumn<bool>("anyStored");
    QTest::addColumn<QString>("filled");
    QTest::addColumn<bool>("livePage");
    QTest::addColumn<QString>("pageShown");

    // The switch starts on live PI and stored IR; the session's last live mode is RES and
    // its first stored one DAR.
    QTest::newRow("live and stored")
        << true << true << "Stored DAR chart" << true << "Live RES chart";
    QTest::newRow("stored only") << false << true << "Stored DAR chart" << false
                                 << "Stored DAR chart";
    QTest::newRow("live only") << true << false << "" << true << "Live RES chart";
    QTest::newRow("empty: the live mode stays") << false << false << "" << true << "Live PI chart";
}

void TestModeSwitch::sessions()
{
    QFETCH(bool, anyLive);
    QFETCH(bool, anyStored);
    QFETCH(QString, filled);
    QFETCH(bool, livePage);
    QFETCH(QString, pageShown);

    ModeSwitch modes = at(PI, IR, true);
    ReplayedSession::Outcome session;
    session.anyLive = anyLive;
    session.anyStored = anyStored;
    session.lastLive = DMMData::dmRES;
    session.firstStored = DMMData::dmDAR;
    QCOMPARE(describe(modes.sessionFilled(session)), filled);
    QCOMPARE(modes.liveShown(), livePage);
    QCOMPARE(describe(modes.sessionPageShown(session)), pageShown);
}

QTEST_GUILESS_MAIN(TestModeSwitch)
#include "tst_mode_switch.moc"
