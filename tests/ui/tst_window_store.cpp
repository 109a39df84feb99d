#include "WindowHarness.h"

#include "SessionReplayer.h"
#include "SessionStore.h"
#include "VirtualInstrument.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace harness;

namespace {

constexpr int Patience = 15000; // ms; generous, the link needs only a fraction of it

// Every cell of a table, row by row, as the operator reads it.
QStringList texts(const QAbstractItemModel *model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// The window's store: sessions kept from the link, a failing store, and live readings
// that arrive while the Stored page is on show.
class TestWindowStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sessionEqualsTables();
    void liveReadingOnStoredPage_data();
    void liveReadingOnStoredPage();
    void failingStoreKeepsWindowWorking();

private:
    void start(Window &w);
    QString database() const { return m_dir.filePath(QStringLiteral("orvanta.sqlite")); }

    QTemporaryDir m_dir;
    QString m_oldDir;
};

void TestWindowStore::initTestCase()
{
    setUpApplication();
    QVERIFY(m_dir.isValid());
    m_oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestWindowStore::cleanupTestCase()
{
    QDir::setCurrent(m_oldDir);
}

void TestWindowStore::init()
{
    VirtualInstrument::setInstrumentCount(1);
    VirtualInstrument::resetStats();
    QFile::remove(database());
}

void TestWindowStore::start(Window &w)
{
    QSignalSpy opened(w.dmm(), &MyDMM::opened);
    w.action("actionStart")->trigger();
    QVERIFY(opened.count() > 0 || opened.wait(Patience));
    QVERIFY(w.dmm()->actived());
}

void TestWindowStore::sessionEqualsTables()
{
    // Readings outside a test are not recorded under record-at-test-time, a stored dump
    // brings the Stored page, and live readings go on arriving behind it.
    QString error;
    QVERIFY2(VirtualInstrument::useScenarioText(
                 QStringLiteral("interval 20\n"
                                "live IR vset=500 vout=498 res=2.5GΩ lc=0.5nA testing=1 irTime=00:01\n"
                                "live IR vset=500 vout=0 res=2.75GΩ lc=0nA testing=0 irTime=00:02\n"
                                "live IR vset=500 vout=500 res=3.25GΩ lc=0.25nA testing=1 irTime=00:03\n"
                                "pause 200\n"
                                "stored IR vset=500 vout=498 res=2.5GΩ lc=0.5nA irTime=10:00\n"
                                "stored IR vset=1000 vout=999 res=10.0TΩ resOver=1 lc=0.25nA irTime=00:30\n"
                                "pause 200\n"
                                "live IR vset=500 vout=500 res=4.5GΩ lc=0.25nA testing=1 irTime=00:04\n"
                                "live IR vset=500 vout=0 res=4.75GΩ lc=0nA testing=0 irTime=00:05\n"
                                "pause 60000\n"),
                 &error),
             qPrintable(error));
    Window::Settings settings;
    settings.recordAtTesttime = true;
    Window w(settings);
    QVERIFY(w.window->openStore(database()));
    start(w);
    QTRY_COMPARE_WITH_TIMEOUT(w.storedRows(), 2, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(w.liveRows(), 3, Patience);
    QTest::qWait(200); // the last frame, which is no row, has arrived too
    const QStringList live = texts(w.liveModel());
    const QStringList stored = texts(w.storedModel());
    w.action("actionStart")->trigger(); // closes the link, ending the session
    QVERIFY(!w.dmm()->actived());

    SessionStore store;
    QVERIFY(store.open(database()));
    const QVector<SessionInfo> sessions = store.sessions();
    QCOMPARE(sessions.size(), 1);
    const SessionInfo session = sessions.first();
    QCOMPARE(session.frameCount, qint64(7));
    QCOMPARE(session.rowsPerMode.value(DMMData::dmIR), qint64(5));
    QVERIFY(session.endedMs >= session.startedMs);
    QVERIFY(!session.devicePath.isEmpty());

    // The kept rows, decoded again into a window that records everything, read the same.
    Window fresh;
    SessionReplayer replayer;
    connect(&replayer, &SessionReplayer::updateLiveData, fresh.dmm(), &MyDMM::updateLiveData);
    connect(&replayer, &SessionReplayer::updateStoreData, fresh.dmm(), &MyDMM::updateStoreData);
    replayer.replay(store.frames(session.id), true);
    QCOMPARE(texts(fresh.liveModel()), live);
    QCOMPARE(texts(fresh.storedModel()), stored);
}

void TestWindowStore::liveReadingOnStoredPage_data()
{
    QTest::addColumn<int>("samplePoints");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("liveRows");

    QTest::newRow("recorded") << -1 << false << 3;
    QTest::newRow("paused") << -1 << true << 0;
    QTest::newRow("sample points") << 2 << false << 2;
}

void TestWindowStore::liveReadingOnStoredPage()
{
    QFETCH(int, samplePoints);
    QFETCH(bool, paused);
    QFETCH(int, liveRows);

    Window::Settings settings;
    settings.samplePoints = samplePoints;
    Window w(settings);
    RecordFactory make;
    w.stored(make.ir(10));
    w.stored(make.ir(20));
    QCOMPARE(w.pages()->currentIndex(), 1);
    if (paused)
        w.action("actionPause")->trigger();

    // PI readings: the live table follows their mode behind the Stored page.
    for (double index : {1.5, 2.5, 3.5})
        w.live(make.pi(index));
    QCOMPARE(w.liveRows(), liveRows);
    QCOMPARE(w.chartTitle(), QStringLiteral("IR"));
    QCOMPARE(w.values(), (QList<double>{10, 20}));

    w.pages()->setCurrentIndex(0);
    if (liveRows > 0) {
        QCOMPARE(w.chartTitle(), QStringLiteral("PI"));
        QCOMPARE(w.points(), liveRows);
    }
}

void TestWindowStore::failingStoreKeepsWindowWorking()
{
    // A folder where the file should be: the store cannot open it.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("taken.sqlite/inner")));
    Window w;
    QVERIFY(!w.window->openStore(m_dir.filePath(QStringLiteral("taken.sqlite"))));
    w.window->show();
    auto *status = w.find<QLabel>("lblStoreStatus");
    QVERIFY(status);
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().startsWith(QStringLiteral("The store cannot be written")),
             qPrintable(status->text()));

    RecordFactory make;
    w.live(make.ir(10));
    w.live(make.ir(20));
    QCOMPARE(w.liveRows(), 2);
}

QTEST_MAIN(TestWindowStore)
#include "tst_window_store.moc"
