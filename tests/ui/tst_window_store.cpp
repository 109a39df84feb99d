/*
 * Runs the real window against scripted instrument scenarios or hand-made records and checks its
 * tables, store, Sessions dialog and exports. Tests that use the link load a scenario, start the
 * link, wait for the expected row counts and then compare table texts or reopen the database with
 * a second SessionStore. A modal dialog blocks the trigger() call that opens it, so a Hands object
 * holding the queued answers has to exist before that call. The tests share one temporary folder,
 * which is also the working folder, and init() deletes the database before every test run, so no
 * test sees sessions kept by another.
 */
#include "WindowHarness.h"

#include "ExportFormats.h"
#include "SessionsDialog.h"
#include "SessionStore.h"
#include "VirtualInstrument.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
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

// Plays the operator in front of the store's dialogs: each dialog that comes up gets the
// next step; a message box is answered with the next button, a file dialog gets a filter
// and a name. Steps run from a queued call, so a dialog they open in turn is met too.
class Hands : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;
    // Taken from the front, one for each new dialog, in the order the dialogs come up. A dialog
    // that finds the list empty is closed, so an unexpected one shows in met instead of blocking
    // the test.
    QList<Step> steps;
    QStringList met; // class names, in order

    Hands()
    {
        m_timer.setInterval(10);
        // The timer goes on firing inside a modal dialog's own event loop, which is how the steps
        // run while the test itself is stuck in trigger().
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    static Step button(QMessageBox::StandardButton which)
    {
        return [which](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // QVERIFY returns from this lambda, not from the test function; the failure is
            // recorded and the test goes on after the dialog.
            QVERIFY(box);
            box->button(which)->click();
        };
    }
    // Needs Qt's own file dialog, whose name edit is a child widget called fileNameEdit; a native
    // dialog has no such child.
    static Step file(const QString &filter, const QString &name)
    {
        return [filter, name](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            QVERIFY2(dialog->nameFilters().contains(filter), qPrintable(dialog->nameFilters().join(";;")));
            // The filter is chosen before the name is typed, because a change of filter in a save
            // dialog can rewrite the suffix of a name already there. The "table.xls" export row
            // depends on its suffix being left alone.
            dialog->selectNameFilter(filter);
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own checks still run.
            static_cast<QDialog *>(dialog)->accept();
        };
    }

private:
    // Looks for a modal dialog not met before, notes its class and schedules one step for it. The
    // dialog stays up over many ticks, so m_handled keeps it from using up further steps.
    void poll()
    {
        QWidget *widget = QApplication::activeModalWidget();
        if (!widget || m_handled.contains(widget))
            return;
        m_handled << widget;
        met << QString::fromLatin1(widget->metaObject()->className());
        const Step step = steps.isEmpty() ? Step() : steps.takeFirst();
        QPointer<QWidget> guard(widget);
        // Run straight from the timer's handler, a step that opens another modal dialog would hold
        // that handler, and Qt does not fire a timer again until its handler has returned. The
        // queued call lets poll() return first. The guard covers a dialog destroyed in between.
        QMetaObject::invokeMethod(
            this,
            [guard, step] {
                if (!guard)
                    return;
                if (step)
                    step(guard);
                else
                    guard->close();
            },
            Qt::QueuedConnection);
    }

    QTimer m_timer;
    // QPointers turn null when their dialog is destroyed, so a later dialog created at the same
    // address is not mistaken for one already handled.
    QList<QPointer<QWidget>> m_handled;
};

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
    void sessionsDialog();
    void completeName_data();
    void completeName();
    void tableExport_data();
    void tableExport();

private:
    void start(Window &w);
    QString database() const { return m_dir.filePath(QStringLiteral("orvanta.sqlite")); }

    QTemporaryDir m_dir;
    // Restored at the end, since some platforms refuse to remove a folder that is a running
    // process's working folder, and m_dir removes its folder when destroyed.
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
    // The result is ignored: remove() returns false when there is no database yet, as before the
    // first test.
    QFile::remove(database());
}

// Call with the link closed, as the same action closes an open one. A failed check here ends this
// helper but not the calling test.
void TestWindowStore::start(Window &w)
{
    // The spy is set up before the trigger because opened may be emitted during it. In that case
    // count() is already above zero and wait(), which looks for a further signal, would time out.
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
    // Five live readings, three of them with testing=1, and two stored ones. The closing pause of
    // 60 seconds outlasts the 15 seconds of Patience, so the script does not run out during a
    // wait.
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
    // The readings at 00:01, 00:03 and 00:04 were taken during a test and make rows; those at
    // 00:02 and 00:05 do not.
    QTRY_COMPARE_WITH_TIMEOUT(w.liveRows(), 3, Patience);
    QTest::qWait(200); // the last frame, which is no row, has arrived too
    // Copied as text now, to be compared later with what another window rebuilds from the
    // database.
    const QStringList live = texts(w.liveModel());
    const QStringList stored = texts(w.storedModel());
    w.action("actionStart")->trigger(); // closes the link, ending the session
    QVERIFY(!w.dmm()->actived());

    SessionStore store;
    QVERIFY(store.open(database()));
    const QVector<SessionInfo> sessions = store.sessions();
    QCOMPARE(sessions.size(), 1);
    const SessionInfo session = sessions.first();
    // Frames count everything received, 5 live and 2 stored, while the rows per mode leave out the
    // two readings outside a test: 3 live and 2 stored make 5.
    QCOMPARE(session.frameCount, qint64(7));
    QCOMPARE(session.rowsPerMode.value(DMMData::dmIR), qint64(5));
    QVERIFY(session.endedMs >= session.startedMs);
    QVERIFY(!session.devicePath.isEmpty());

    store.close();

    // Opened in a fresh window through the Sessions dialog, the kept rows read the same,
    // whatever that window's recording rules.
    Window::Settings strict;
    // With a limit of one sample point, live recording would stop after one row. Getting all three
    // back shows that replay does not apply the limit.
    strict.samplePoints = 1;
    Window fresh(strict);
    QVERIFY(fresh.window->openStore(database()));
    Hands hands;
    // Presses Open without picking a row, so the dialog itself has to settle on the one session in
    // the list.
    hands.steps << [](QWidget *w) {
        auto *dialog = qobject_cast<SessionsDialog *>(w);
        QVERIFY(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOpenSession"))->click();
    };
    // Returns once the dialog has closed, so the checks below already see the replayed session.
    fresh.action("actionSessions")->trigger();
    QCOMPARE(hands.met, QStringList{QStringLiteral("SessionsDialog")});
    QCOMPARE(fresh.pages()->currentIndex(), 0);
    QCOMPARE(texts(fresh.liveModel()), live);
    fresh.pages()->setCurrentIndex(1);
    QCOMPARE(texts(fresh.storedModel()), stored);
    // The space after the number matters: without it, session 1 would also match a text for
    // session 10.
    QVERIFY(fresh.find<QLabel>("status_session")->text().startsWith(
        QStringLiteral("Session %1 ").arg(session.id)));
    QVERIFY(!fresh.action("actionPause")->isEnabled());
}

void TestWindowStore::liveReadingOnStoredPage_data()
{
    QTest::addColumn<int>("samplePoints");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("liveRows");

    // The three PI readings sent make 3 rows with -1, which sets no limit here, 0 when paused and
    // 2 when the limit is two points.
    QTest::newRow("recorded") << -1 << false << 3;
    QTest::newRow("paused") << -1 << true << 0;
    QTest::newRow("sample points") << 2 << false << 2;
}

// Feeds records straight to the window, without a link. Two stored IR readings bring up the Stored
// page, then PI readings arrive behind it; the chart must stay with the stored values until the
// page is changed.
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
    // Still the two stored readings; a live value of 1.5, 2.5 or 3.5 here would mean the hidden
    // table had reached the chart.
    QCOMPARE(w.values(), (QList<double>{10, 20}));

    w.pages()->setCurrentIndex(0);
    // When paused, no PI reading was recorded, so there is no PI chart to expect on the Live page.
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
    // isVisible() is true only for a widget whose window is shown too, so without this the status
    // check would fail whatever the label says.
    w.window->show();
    auto *status = w.find<QLabel>("status_store");
    QVERIFY(status);
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().startsWith(QStringLiteral("The store cannot be written")),
             qPrintable(status->text()));

    RecordFactory make;
    w.live(make.ir(10));
    w.live(make.ir(20));
    QCOMPARE(w.liveRows(), 2);
}

void TestWindowStore::completeName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("written");

    QTest::newRow("no suffix, spreadsheet") << "/tmp/t/data" << int(ExportFormats::Spreadsheet) << "/tmp/t/data.xlsx";
    QTest::newRow("no suffix, analysis") << "data" << int(ExportFormats::AnalysisCsv) << "data.csv";
    QTest::newRow("no suffix, table") << "data" << int(ExportFormats::TableCsv) << "data.csv";
    // The dot already typed is used, giving "data.jsonl" and not "data..jsonl".
    QTest::newRow("trailing dot") << "data." << int(ExportFormats::JsonLines) << "data.jsonl";
    QTest::newRow("own suffix kept") << "data.txt" << int(ExportFormats::Spreadsheet) << "data.txt";
    // The suffix is looked for in the file name alone; the ".2" of the folder must not count as
    // one.
    QTest::newRow("dot in the folder only") << "/tmp/run.2/data" << int(ExportFormats::Spreadsheet) << "/tmp/run.2/data.xlsx";
    // A cancelled dialog gives an empty name, which has to stay empty and not turn into ".xlsx".
    QTest::newRow("cancelled") << "" << int(ExportFormats::Spreadsheet) << "";
}

void TestWindowStore::completeName()
{
    QFETCH(QString, typed);
    QFETCH(int, kind);
    QFETCH(QString, written);
    QCOMPARE(ExportFormats::completeName(typed, ExportFormats::Kind(kind)), written);
}

void TestWindowStore::tableExport_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("contains");

    // The same reading of 10 appears as "10.00" in the table CSV and as 10000000, a million times
    // larger, in the CSV for analysis. A spreadsheet is a ZIP archive, and those begin with "PK".
    QTest::newRow("table CSV") << "CSV(*.csv)" << "table" << "table.csv" << QByteArray("10.00");
    QTest::newRow("CSV for analysis") << "CSV for analysis (*.csv)" << "table" << "table.csv"
                                      << QByteArray("10000000");
    QTest::newRow("spreadsheet") << "Spreadsheet (*.xlsx)" << "table" << "table.xlsx" << QByteArray("PK");
    // The chosen filter decides the format and the typed suffix only the name, so table.xls still
    // holds a ZIP archive.
    QTest::newRow("suffix typed") << "Spreadsheet (*.xlsx)" << "table.xls" << "table.xls" << QByteArray("PK");
}

void TestWindowStore::tableExport()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, contains);

    // Both CSV rows write table.csv. A file left from the first would make the save dialog ask
    // about overwriting, and that extra box would take the next step and change met. The folder is
    // recreated at the same path, as m_dir still stands for it.
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
    Window w;
    RecordFactory make;
    w.live(make.ir(10));
    w.live(make.ir(20));

    Hands hands;
    // The message box after the export offers to open the file; No keeps the test from starting
    // another program.
    hands.steps << Hands::file(filter, m_dir.filePath(typed)) << Hands::button(QMessageBox::No);
    w.action("actionExport")->trigger();
    QCOMPARE(hands.met, (QStringList{"QFileDialog", "QMessageBox"}));

    QFile file(m_dir.filePath(written));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains(contains), bytes.left(300).constData());
}

// Two recorded sessions: the dialog lists them newest first with their rows, keeps a note,
// exports a session's rows, deletes only after asking; Open shows one, Start leaves it.
void TestWindowStore::sessionsDialog()
{
    QString error;
    QVERIFY2(VirtualInstrument::useScenarioText(
                 QStringLiteral("interval 20\n"
                                "live PI vset=2500 vout=2500 lc=0.5uA testTime=01:00 timeSet=01:00 timeSet2=10:00 testing=1 res=2.5GΩ piValue=1.25\n"
                                "live PI vset=2500 vout=2500 lc=0.5uA testTime=02:00 timeSet=01:00 timeSet2=10:00 testing=1 res=2.5GΩ piValue=1.5\n"
                                "pause 60000\n"),
                 &error),
             qPrintable(error));
    Window w;
    QVERIFY(w.window->openStore(database()));
    // The scenario plays from its beginning for each session and the live table keeps its rows, so
    // the count goes from 2 to 4.
    for (int session = 1; session <= 2; ++session) {
        start(w);
        QTRY_COMPARE_WITH_TIMEOUT(w.liveRows(), 2 * session, Patience);
        w.action("actionStart")->trigger();
        QVERIFY(!w.dmm()->actived());
    }

    const QStringList shown = texts(w.liveModel());
    const QString exported = m_dir.filePath(QStringLiteral("session"));
    QFile::remove(exported + QStringLiteral(".jsonl"));
    QStringList listed;
    QList<int> rowsAfterDelete;
    Hands hands;
    // Each click that opens a dialog returns only once that dialog has been answered by the
    // following steps, so this one step spans four more: file name, open the file, delete refused,
    // delete confirmed. The captured locals outlive it, because the dialog ends within trigger().
    hands.steps << [&](QWidget *w) {
        auto *table = w->findChild<QTableWidget *>(QStringLiteral("tableSessions"));
        QVERIFY(table);
        // Column 0 holds the session number and column 4 the rows per mode, so the newest session
        // reads "2 PI 2".
        for (int row = 0; row < table->rowCount(); ++row)
            listed << table->item(row, 0)->text() + QLatin1Char(' ') + table->item(row, 4)->text();
        // The note goes to session 1 in the second row, while session 2 in the first row is
        // exported and deleted; the database must later show the note on the session that is left.
        table->item(1, 5)->setText(QStringLiteral("motor 3, winding to frame"));
        table->selectRow(0);
        w->findChild<QPushButton *>(QStringLiteral("btnExportSession"))->click();
        auto *erase = w->findChild<QPushButton *>(QStringLiteral("btnDeleteSession"));
        erase->click(); // answered No
        rowsAfterDelete << table->rowCount();
        erase->click(); // answered Yes
        rowsAfterDelete << table->rowCount();
        static_cast<QDialog *>(w)->reject();
    };
    hands.steps << Hands::file(QStringLiteral("JSON Lines (*.jsonl)"), exported)
                << Hands::button(QMessageBox::No) // open the file?
                << Hands::button(QMessageBox::No) << Hands::button(QMessageBox::Yes);
    w.action("actionSessions")->trigger();
    QCOMPARE(hands.met, (QStringList{"SessionsDialog", "QFileDialog", "QMessageBox", "QMessageBox",
                                     "QMessageBox"}));
    QCOMPARE(listed, (QStringList{"2 PI 2", "1 PI 2"}));
    QCOMPARE(rowsAfterDelete, (QList<int>{2, 1}));
    // The deleted session's rows stay on show as they were.
    QCOMPARE(texts(w.liveModel()), shown);

    QFile file(exported + QStringLiteral(".jsonl"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Without trimmed(), the newline at the end of the file would give an empty third element.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().contains("\"mode\":\"PI\""), lines.first().constData());
    file.close();

    {
        SessionStore store;
        QVERIFY(store.open(database()));
        const QVector<SessionInfo> left = store.sessions();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, qint64(1));
        QCOMPARE(left.first().note, QStringLiteral("motor 3, winding to frame"));
    }

    // Readings still waiting for the panel's refresh when the session opens must not push
    // the session's last reading off the panel.
    RecordFactory make;
    // Emitted right before Open is pressed, so their panel refresh is still due when the session
    // replaces the rows. Values of 777 and 778 make a stray one easy to tell by its leading "77".
    hands.steps << [&](QWidget *dialog) {
        emit w.dmm()->updateLiveData(make.ir(777));
        emit w.dmm()->updateLiveData(make.ir(778));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOpenSession"))->click();
    };
    w.action("actionSessions")->trigger();
    QCOMPARE(w.liveRows(), 2);
    auto *reading = w.find<QLabel>("lcdMain");
    const QString sessionReading = reading->text();
    QVERIFY2(!sessionReading.startsWith(QStringLiteral("77")), qPrintable(sessionReading));
    // Long enough for a pending refresh to run; the text must be the same afterwards.
    QTest::qWait(200);
    QCOMPARE(reading->text(), sessionReading);
    auto *status = w.find<QLabel>("status_session");
    QVERIFY2(status->text().startsWith(QStringLiteral("Session 1 ")), qPrintable(status->text()));

    // Start: back to the instrument, the replayed rows make way for its readings.
    start(w);
    QVERIFY(status->isHidden());
    QVERIFY(w.action("actionPause")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(w.liveRows(), 2, Patience);
}

// The Q_OBJECT class is defined in this .cpp, so the code moc generates for it has to be included
// here, after the class.
QTEST_MAIN(TestWindowStore)
#include "tst_window_store.moc"
