// orvanta-cli against the virtual instrument, as a separate process: what record prints
// is what the store keeps and what export and replay give back; stopping it by signal,
// killing it, and every way of calling it wrongly.

#include "SessionStore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// What one finished call of the program left behind. The code stays -1 when the call timed out,
// did not start or crashed, so comparing it with an expected exit code of 0 or more then fails.
struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Splits output into lines and drops the single empty piece after the final newline: "a\nb\n"
// splits into "a", "b" and "", and two lines remain. Empty text gives an empty list, not one empty
// line. An empty line further up is kept, so it shows as a wrong count or a mismatch.
QList<QByteArray> lines(const QByteArray &text)
{
    QList<QByteArray> list = text.split('\n');
    if (!list.isEmpty() && list.constLast().isEmpty())
        list.removeLast();
    return list;
}

// Text that does not parse gives an empty object and a warning in the test log rather than a stop.
// The caller's next comparison of a value then fails, and the warning shows the line that caused
// it.
QJsonObject json(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON (%s): %s", qPrintable(error.errorString()), line.constData());
    return doc.object();
}

// The arrival time of a printed record in milliseconds since the epoch, the unit that the store's
// receivedMs is compared in.
qint64 timeOf(const QByteArray &line)
{
    return QDateTime::fromString(json(line).value(QStringLiteral("time")).toString(), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
}

// A record without what depends on when it arrived.
QJsonObject timeless(const QByteArray &line)
{
    QJsonObject o = json(line);
    o.remove(QStringLiteral("time"));
    // The arrival time stands twice in a record, as its own key and as a cell. The cells object is
    // a copy, so it has to be put back after the removal for the result to change.
    QJsonObject cells = o.value(QStringLiteral("cells")).toObject();
    cells.remove(QStringLiteral("Date/Time"));
    o.insert(QStringLiteral("cells"), cells);
    return o;
}

// A file that cannot be opened reads as empty, so a caller learns of a missing file through its
// comparison with the expected content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fast scenario: four live readings and one stored result of one mode.
QString modeScenario(const QString &mode, const QString &live, const QString &stored)
{
    // The four live lines and the one stored line are what recordExportReplay counts on: 5
    // samples, of which indexes 0 to 3 are live and index 4 is stored. A change here needs the
    // same change there.
    QString text = QStringLiteral("interval 5\n");
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("live %1 %2\n").arg(mode, live);
    text += QStringLiteral("stored %1 %2\n").arg(mode, stored);
    return text;
}

} // namespace

// The tests share one temporary directory and, for the most part, one store. Qt Test runs the
// slots in the order they are declared, and several tests ask for session "last", meaning what a
// test before them recorded in that store. Tests that count sessions, damage the store or stop the
// program midway use a database file of their own, so that "last" in the shared one stays usable.
class TestCli : public QObject
{
    Q_OBJECT

private:
    // Removed with its content when the test object is destroyed. Scenarios, stores and exports
    // are written below it.
    QTemporaryDir m_dir;
    // The shared store. Its path is set in initTestCase, but the file exists only once a recording
    // has been made into it.
    QString m_db;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Builds a call with the global options in front of the command: --scenario if one is given,
    // then --database, then args. For {"replay", "last"} this gives --database, the store's path,
    // replay, last. An empty scenario leaves that option out altogether.
    QStringList withDb(const QStringList &args, const QString &scenario = QString()) const
    {
        QStringList all;
        if (!scenario.isEmpty())
            all << QStringLiteral("--scenario") << scenario;
        all << QStringLiteral("--database") << m_db << args;
        return all;
    }

    // Runs the program to its end and collects what it printed. Waiting for the finish also reads
    // the pipes into memory, so a child with much to print, such as the 20000 records of
    // longSessionInChunks, does not block on a full pipe.
    Run cli(const QStringList &args, int timeoutMs = 60000) const
    {
        QProcess p;
        p.start(QStringLiteral(ORVANTA_CLI_PROGRAM), args);
        Run r;
        if (!p.waitForFinished(timeoutMs)) {
            // The second wait collects the killed process before the QProcess is destroyed. The
            // output so far is dropped and the code stays -1.
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash has no meaningful exit code, so it is mapped to -1 and cannot pass for one of
        // the program's own codes.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    // Writes a scenario into the temporary directory and returns its full path, or an empty string
    // if the file cannot be opened. The text goes out as UTF-8, which the Ω in some scenarios
    // needs. The file is closed on return, so its content is on disk before the program is started
    // with it.
    QString writeScenario(const QString &name, const QString &text) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(text.toUtf8());
        return f.fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the remaining tests, which could not write anything
        // without the directory.
        QVERIFY(m_dir.isValid());
        m_db = path(QStringLiteral("store.sqlite"));
    }

    // record prints what the tables show; export and replay of the kept session give the
    // very same lines.
    void recordExportReplay_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QString>("mode");
        // The mode serves as row name, as the word in the scenario's lines and as the mode
        // expected in each record, so the three cannot drift apart.
        const auto row = [](const char *mode, const char *live, const char *stored) {
            QTest::newRow(mode) << modeScenario(QLatin1String(mode), QLatin1String(live), QLatin1String(stored))
                                << 5 << QString::fromLatin1(mode);
        };
        row("IR", "vset=500 vout=498 res=25.0G lc=20.0n dar=1.45 pi=2.31 irTime=01:00 testing=1",
            "vset=1000 vout=999 res=10.0T resOver=1 lc=0.10n irTime=00:30");
        row("Time", "vset=1000 vout=1000 res=2.60G lc=385n testTime=00:30 timeSet=01:00 testing=1",
            "vset=1000 vout=1000 res=2.60G lc=385n testTime=01:00");
        row("PI", "vset=2500 vout=2500 res=2.72G res2=9.20G piValue=3.38 testTime=10:00 timeSet=01:00 timeSet2=10:00",
            "vset=2500 vout=2500 res=2.72G res2=9.20G piValue=3.38 testTime=10:00");
        row("DAR", "vset=1000 vout=1000 res=1.04G res2=1.44G darValue=1.38 res2Over=1",
            "vset=1000 vout=1000 res=1.04G res2=1.44G darValue=1.38");
        row("COMP", "vset=500 vout=490 resComp=100M res=35.2M lc=14.2u result=fail testing=1",
            "vset=500 vout=500 resComp=100M res=2.50G lc=200n result=pass");
        row("CAP", "vset=500 cap=0.25uF testing=1", "vset=500 cap=0 low=1");
        row("VOLT", "volt=-12 acdc=DC", "volt=0 acdc=DC overload=1");
        row("RES", "res=0 status=---- testing=1", "res=0.52 testing=1");
        // A memory transfer (stored results of every mode) and a noisy line, as shipped.
        QTest::newRow("memory dump") << QStringLiteral("memory-dump.scn") << 15 << QString();
        // As many as survive the noise: recorded until the scenario has played out.
        QTest::newRow("noisy line") << QStringLiteral("noisy-line.scn") << 0 << QString();
    }

    void recordExportReplay()
    {
        QFETCH(QString, scenario);
        QFETCH(int, samples);
        QFETCH(QString, mode);
        // The column holds either a scenario's text or the name of a shipped one, told apart by
        // the ending. Generated text ends in a newline and so never matches ".scn". It is written
        // to a file named after the mode, such as IR.scn.
        const QString file = scenario.endsWith(QLatin1String(".scn"))
                                 ? scenario
                                 : writeScenario(QStringLiteral("%1.scn").arg(mode), scenario);
        // A sample count of 0 marks a row whose number of records is not known beforehand. Such a
        // recording is limited by time instead, and only a minimum of three records is asked for
        // below.
        const QStringList limit = samples > 0 ? QStringList{QStringLiteral("--samples"), QString::number(samples)}
                                              : QStringList{QStringLiteral("--duration"), QStringLiteral("6")};
        const Run recorded = cli(withDb(QStringList{QStringLiteral("record")} + limit, file));
        QCOMPARE(recorded.code, 0);
        QVERIFY2(recorded.err.isEmpty(), recorded.err.constData());
        const QList<QByteArray> shown = lines(recorded.out);
        if (samples > 0)
            QCOMPARE(shown.size(), samples);
        else
            QVERIFY(shown.size() >= 3);
        for (int i = 0; i < shown.size(); ++i) {
            const QJsonObject o = json(shown.at(i));
            // Numbering starts at 1 and has no holes, also on the noisy line, where frames get
            // lost: what is numbered is the records, not what was sent.
            QCOMPARE(o.value(QStringLiteral("seq")).toInt(), i + 1);
            // The shipped scenarios have an empty mode here, since their records do not follow the
            // pattern of four live and one stored.
            if (!mode.isEmpty()) {
                QCOMPARE(o.value(QStringLiteral("mode")).toString(), mode);
                QCOMPARE(o.value(QStringLiteral("kind")).toString(),
                         i < 4 ? QStringLiteral("live") : QStringLiteral("stored"));
            }
            QVERIFY(!o.value(QStringLiteral("cells")).toObject().isEmpty());
        }

        // The same file name serves each row, so an export has to replace what the row before it
        // left there.
        const QString exported = path(QStringLiteral("export.jsonl"));
        const Run ex = cli(withDb({QStringLiteral("export"), QStringLiteral("last"), QStringLiteral("--format"),
                                   QStringLiteral("jsonl"), QStringLiteral("--output"), exported}));
        QCOMPARE(ex.code, 0);
        QCOMPARE(lines(readFile(exported)), shown);
        const Run replayed = cli(withDb({QStringLiteral("replay"), QStringLiteral("last")}));
        QCOMPARE(replayed.code, 0);
        QCOMPARE(lines(replayed.out), shown);

        const Run csv = cli(withDb({QStringLiteral("replay"), QStringLiteral("last"), QStringLiteral("--format"), QStringLiteral("csv")}));
        const QList<QByteArray> rows = lines(csv.out);
        // One header row and one row per record, so five records give six rows. This also ensures
        // that there is a first row to compare the others with.
        QCOMPARE(rows.size(), shown.size() + 1);
        // Each row has as many separators as the header. Commas are counted as plain bytes, so a
        // quoted value with a comma in it would count as well.
        for (const QByteArray &r : rows)
            QCOMPARE(r.count(','), rows.constFirst().count(','));
    }

    // The frames of a session as a scenario, played again, give the same records.
    void capturedScenarioPlaysBack()
    {
        const Run first = cli(withDb({QStringLiteral("record"), QStringLiteral("--samples"), QStringLiteral("15")},
                                     QStringLiteral("memory-dump.scn")));
        QCOMPARE(first.code, 0);
        const QString captured = path(QStringLiteral("captured.scn"));
        QCOMPARE(cli(withDb({QStringLiteral("capture-scenario"), QStringLiteral("last"), QStringLiteral("--output"), captured})).code, 0);
        // Played without storing, so the session recorded first remains the last one in the shared
        // store.
        const Run again = cli(withDb({QStringLiteral("record"), QStringLiteral("--samples"), QStringLiteral("15"), QStringLiteral("--no-store")},
                                     captured));
        QCOMPARE(again.code, 0);
        const QList<QByteArray> a = lines(first.out);
        const QList<QByteArray> b = lines(again.out);
        QCOMPARE(b.size(), a.size());
        for (int i = 0; i < a.size(); ++i)
            QCOMPARE(timeless(b.at(i)), timeless(a.at(i)));
        // Spaced as they came: the scenario waits between frames as long as the frames were
        // apart when recorded (the memory dump sends a result every 60 ms). Read from the file,
        // not the clock, so a loaded machine bunching the replayed reads cannot fail it.
        qint64 waited = 0;
        // Adds up the numbers of the pause lines; mid(6) skips "pause " with its space, so "pause
        // 60" adds 60. With 15 results 60 ms apart, the first and the last are 14 × 60 = 840 ms
        // apart, and the pauses must come to at least the span that was really recorded.
        for (const QByteArray &line : readFile(captured).split('\n')) {
            if (line.startsWith("pause "))
                waited += line.mid(6).toLongLong();
        }
        QVERIFY(waited >= timeOf(a.constLast()) - timeOf(a.constFirst()));
    }

    // A session longer than the chunks replay and capture-scenario read it in: nothing lost
    // or repeated at a chunk's edge.
    void longSessionInChunks()
    {
        // The first line of the captured scenario is compared below with this number written out
        // as text, so the two must be changed together.
        const int frames = 20000;
        // One live line inside a repeat block makes the whole session. The records are alike but
        // for their number and time, so a lost or doubled one shows in the comparison of the full
        // output.
        const QString file = writeScenario(QStringLiteral("long.scn"),
            QStringLiteral("packing full\ninterval 0\nrepeat %1\nlive RES res=0.52 testing=1\nend\n").arg(frames));
        const Run recorded = cli(withDb({QStringLiteral("record"), QStringLiteral("--samples"), QString::number(frames)}, file));
        QCOMPARE(recorded.code, 0);
        const Run replayed = cli(withDb({QStringLiteral("replay"), QStringLiteral("last")}));
        QCOMPARE(replayed.code, 0);
        QCOMPARE(lines(replayed.out), lines(recorded.out));
        const QString captured = path(QStringLiteral("long-captured.scn"));
        QCOMPARE(cli(withDb({QStringLiteral("capture-scenario"), QStringLiteral("last"), QStringLiteral("--output"), captured})).code, 0);
        const QByteArray text = readFile(captured);
        QVERIFY(text.startsWith("# Session "));
        QVERIFY(text.left(text.indexOf('\n')).endsWith(": 20000 frames as received."));
        // Counting from the preceding newline finds the word only at the start of a line. The
        // heading takes the first line, so no raw line is missed for want of a newline before it.
        QCOMPARE(text.count("\nraw "), frames);
    }

    // Frames the store says a session has but cannot give back: replay, capture-scenario
    // and report fail and say so rather than print or write what they got.
    void unreadableFramesFail_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("replay") << QStringList{QStringLiteral("replay"), QStringLiteral("last")};
        QTest::newRow("capture-scenario") << QStringList{QStringLiteral("capture-scenario"), QStringLiteral("last"),
                                                         QStringLiteral("--output"), path(QStringLiteral("lost.scn"))};
        // The two readings left still make a test: a report of it would be a report of
        // half the test.
        QTest::newRow("report") << QStringList{QStringLiteral("report"), QStringLiteral("last"), QStringLiteral("--json")};
    }
    void unreadableFramesFail()
    {
        QFETCH(QStringList, command);
        // A store of its own, as the deletion below would otherwise spoil the sessions other tests
        // use. The function runs once per row, and each run starts from a new file with a single
        // session in it.
        const QString db = path(QStringLiteral("lost-frames.sqlite"));
        QFile::remove(db);
        const QString file = writeScenario(QStringLiteral("five.scn"),
            QStringLiteral("live IR vset=500 vout=498 res=25.0GΩ lc=20.0nA testing=1 irTime=00:01\n"
                           "live IR vset=500 vout=499 res=25.1GΩ lc=19.9nA testing=1 irTime=00:02\n"
                           "live IR vset=500 vout=500 res=25.2GΩ lc=19.8nA testing=1 irTime=00:03\n"
                           "live IR vset=500 vout=500 res=25.3GΩ lc=19.7nA testing=1 irTime=00:04\n"
                           "live IR vset=500 vout=500 res=25.4GΩ lc=19.6nA testing=1 irTime=00:05\n"));
        const QStringList withLostDb{QStringLiteral("--database"), db};
        QCOMPARE(cli(QStringList{QStringLiteral("--scenario"), file} + withLostDb
                     + QStringList{QStringLiteral("record"), QStringLiteral("--samples"), QStringLiteral("5")}).code, 0);
        {
            // Cuts the frames out behind the program's back, over a named connection to the same
            // file. The block ends the lives of the query and the database object before
            // removeDatabase is called, which Qt requires: a connection still in use draws a
            // warning and leaves its queries unusable.
            QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lost"));
            sql.setDatabaseName(db);
            QVERIFY(sql.open());
            QSqlQuery cut(sql);
            QVERIFY2(cut.exec(QStringLiteral("DELETE FROM frame WHERE seq > 2")), qPrintable(cut.lastError().text()));
            // Frames are numbered from 1, so of five those with 3, 4 and 5 go and two are left.
            // The count proves that the damage was done before the program is asked to notice it.
            QCOMPARE(cut.numRowsAffected(), 3);
            sql.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lost"));
        const Run run = cli(withLostDb + command);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("could not be read back in full"), run.err.constData());
        // A failed capture leaves no file behind. lostInstrument later writes a scenario of this
        // same name, so this test has to come before it.
        QVERIFY(!QFile::exists(path(QStringLiteral("lost.scn"))));
    }

    // The format is not given, so it has to follow from the ending of the output file. An xlsx
    // workbook is a zip archive, and those start with the bytes PK; the content is not looked
    // into. The session exported is the last one an earlier test left in the shared store.
    void spreadsheetExport()
    {
        const QString out = path(QStringLiteral("records.xlsx"));
        QCOMPARE(cli(withDb({QStringLiteral("export"), QStringLiteral("last"), QStringLiteral("--output"), out})).code, 0);
        QVERIFY(readFile(out).startsWith("PK"));
    }

    // One line per instrument, name and number separated by a tab. Finding none is an error with
    // exit code 3, the same code that wrongCalls expects when recording has no instrument.
    void devices()
    {
        const Run two = cli({QStringLiteral("--instruments"), QStringLiteral("2"), QStringLiteral("devices")});
        QCOMPARE(two.code, 0);
        QCOMPARE(lines(two.out), (QList<QByteArray>{"virtual-instrument-1\tVI-0001", "virtual-instrument-2\tVI-0002"}));
        QCOMPARE(cli({QStringLiteral("--instruments"), QStringLiteral("0"), QStringLiteral("devices")}).code, 3);
    }

    // SIGTERM (as SIGINT) ends a recording like --samples does: the link closed, the
    // session ended, every printed record kept.
    void terminateStopsCleanly()
    {
        // Here --database follows the command, whereas withDb puts it in front, so both places are
        // exercised. Neither --samples nor --duration is given; the signal is to end the
        // recording.
        const QString db = path(QStringLiteral("term.sqlite"));
        QProcess p;
        p.start(QStringLiteral(ORVANTA_CLI_PROGRAM),
                {QStringLiteral("--scenario"), QStringLiteral("full-rate.scn"), QStringLiteral("record"),
                 QStringLiteral("--database"), db});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        // The condition is evaluated again and again, and reading empties the buffer, so each
        // piece is added to what came before. Waiting for 100 lines makes sure the signal arrives
        // in the middle of a recording, not while the program starts.
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput(), out.count('\n') >= 100), 20000);
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // Fetches what was printed between the last poll and the exit. Without it the count of
        // lines would fall short of the count of frames in the store.
        out += p.readAllStandardOutput();

        SessionStore store;
        QVERIFY(store.open(db));
        const SessionInfo info = store.session(store.lastSessionId());
        // An end time is set only for a session that was closed, which tells this way of stopping
        // from being killed.
        QVERIFY(info.endedMs > 0);
        QCOMPARE(info.frameCount, qint64(out.count('\n')));
    }

    // Killed outright: everything older than the store's 200 ms is in a sound file.
    void killLosesOnlyTheLastMoment()
    {
        const QString db = path(QStringLiteral("kill.sqlite"));
        QProcess p;
        p.start(QStringLiteral(ORVANTA_CLI_PROGRAM),
                {QStringLiteral("--scenario"), QStringLiteral("full-rate.scn"), QStringLiteral("record"),
                 QStringLiteral("--database"), db});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput(), out.count('\n') >= 300), 20000);
        // Taken before the signal is sent, so a record that counts as older than 200 ms here was
        // at least that old when the process died.
        const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(20000));
        out += p.readAllStandardOutput();

        const QList<QByteArray> shown = lines(out);
        // Counts the leading records that must have survived. With the kill at 10000, a record of
        // 9799 counts and one of 9800 does not. The loop stops at the first record that is too
        // young, so a line cut short by the kill normally goes unparsed.
        int older = 0;
        while (older < shown.size() && timeOf(shown.at(older)) < killedAt - 200)
            ++older;
        // Keeps the check from passing on next to nothing: with few old records the comparison
        // below would prove little.
        QVERIFY(older >= 200);

        SessionStore store;
        QVERIFY(store.open(db));
        QVERIFY(store.checkIntegrity());
        const QVector<StoredFrame> kept = store.frames(store.lastSessionId());
        // More may be kept than is demanded, since a write can have happened just before the kill.
        // This also keeps the index in the loop below within range.
        QVERIFY2(kept.size() >= older, qPrintable(QStringLiteral("%1 kept, %2 older than 200 ms").arg(kept.size()).arg(older)));
        // Compares position by position, so a hole or a swap among the kept frames is found as
        // well, not just a short count.
        for (int i = 0; i < older; ++i)
            QCOMPARE(kept.at(i).receivedMs, timeOf(shown.at(i)));
    }

    // A pulled cable: the session waits for the instrument and goes on with it, or ends
    // with exit code 5 when it stays away; what came before is kept either way.
    void lostInstrument_data()
    {
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("comes back") << true;
        QTest::newRow("stays away") << false;
    }

    // Both rows ask for six samples. With the instrument back, three readings before the gap and
    // three after it reach that number and the exit code is 0. Without it the recording stands at
    // three when the waiting time has run out, and the code is 5.
    void lostInstrument()
    {
        QFETCH(bool, comesBack);
        QString text = QStringLiteral("interval 5\n");
        // The readings run from 230 to 232 before the gap and from 240 to 242 after it, so the two
        // parts can be told apart in the output.
        for (int i = 0; i < 3; ++i)
            text += QStringLiteral("live VOLT volt=%1\n").arg(230 + i);
        text += QStringLiteral("unplug\n");
        if (comesBack) {
            text += QStringLiteral("replug 300\n");
            for (int i = 0; i < 3; ++i)
                text += QStringLiteral("live VOLT volt=%1\n").arg(240 + i);
        }
        const QString scenario = writeScenario(QStringLiteral("lost.scn"), text);
        // The flag becomes 1 or 0 in the name, lost-1.sqlite or lost-0.sqlite. Each row thus has
        // its own store, in which exactly one session is expected: coming back must continue the
        // session, not open a second one.
        const QString db = path(QStringLiteral("lost-%1.sqlite").arg(comesBack));
        const Run r = cli({QStringLiteral("--scenario"), scenario, QStringLiteral("--database"), db, QStringLiteral("record"),
                           QStringLiteral("--samples"), QStringLiteral("6"), QStringLiteral("--wait-lost"), QStringLiteral("1.5")});
        QCOMPARE(r.code, comesBack ? 0 : 5);
        QCOMPARE(lines(r.out).size(), comesBack ? 6 : 3);

        SessionStore store;
        QVERIFY(store.open(db));
        QCOMPARE(store.sessions().size(), 1);
        const SessionInfo info = store.session(store.lastSessionId());
        QCOMPARE(info.frameCount, qint64(comesBack ? 6 : 3));
        QCOMPARE(info.gaps.size(), 1);
        // Both rows leave one gap. A negative return time marks a gap that was still open when the
        // session ended.
        QCOMPARE(info.gaps.constFirst().returnedMs >= 0, comesBack);
        QVERIFY(info.endedMs > 0);
    }

    // Each wrong call: one line on stderr, nothing on stdout, no file, its exit code.
    void wrongCalls_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // The directory is never created, so opening this file for writing fails, and the test can
        // also check that the program did not create the directory itself.
        const QString missing = path(QStringLiteral("no-such-dir/out.jsonl"));
        // Three exit codes are told apart: 2 for a call that is wrong in itself, 1 for a
        // well-formed call whose session or output file fails, and 3 for a missing instrument.
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2;
        QTest::newRow("unknown global option") << QStringList{"--bogus", "sessions"} << 2;
        QTest::newRow("unknown option") << QStringList{"sessions", "--bogus"} << 2;
        QTest::newRow("no samples") << QStringList{"record", "--samples", "0"} << 2;
        QTest::newRow("bad duration") << QStringList{"record", "--duration", "soon"} << 2;
        QTest::newRow("bad format") << QStringList{"record", "--format", "xml"} << 2;
        QTest::newRow("bad wait") << QStringList{"record", "--wait-lost", "-1"} << 2;
        QTest::newRow("export without output") << QStringList{"export", "last"} << 2;
        QTest::newRow("export of an unknown format") << QStringList{"export", "last", "--output", path("x.txt")} << 2;
        QTest::newRow("replay of two sessions") << QStringList{"replay", "1", "2"} << 2;
        QTest::newRow("unknown session") << QStringList{"export", "999", "--output", path("x.jsonl")} << 1;
        QTest::newRow("session is no number") << QStringList{"replay", "first"} << 1;
        QTest::newRow("unwritable export") << QStringList{"export", "last", "--output", missing} << 1;
        QTest::newRow("unwritable recording") << QStringList{"record", "--samples", "1", "--output", missing} << 1;
        QTest::newRow("unwritable scenario") << QStringList{"capture-scenario", "last", "--output", missing} << 1;
        QTest::newRow("no instrument") << QStringList{"--instruments", "0", "record"} << 3;
        QTest::newRow("no such instrument") << QStringList{"record", "--device", "/dev/hidraw99"} << 3;
    }

    // Runs each call against the shared store and checks code, silence on stdout, the single
    // message and the absence of files.
    void wrongCalls()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        // A store with a session in it, so that "last" exists.
        if (!QFile::exists(m_db))
            QCOMPARE(cli(withDb({"record", "--samples", "1"}, "memory-dump.scn")).code, 0);
        // The database option goes in front of the command, but after --instruments and its value
        // where these lead: --instruments 0 record becomes --instruments 0 --database, the path,
        // record. The call without arguments stays empty, as adding the option would make it a
        // different case.
        QStringList all = args;
        if (!all.isEmpty() && all.constFirst() != QLatin1String("--instruments"))
            all = withDb(all);
        else if (!all.isEmpty())
            all = all.mid(0, 2) + withDb(all.mid(2));
        const Run r = cli(all);
        QCOMPARE(r.code, code);
        QVERIFY(r.out.isEmpty());
        // Exactly one newline, so neither a usage text nor a second message may follow the error.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.startsWith("orvanta-cli: "));
        QVERIFY(!QFile::exists(path("x.jsonl")));
        QVERIFY(!QFile::exists(path("x.txt")));
        QVERIFY(!QDir(path("no-such-dir")).exists());
    }

    // A store that cannot be opened costs the recording nothing: a warning, then the lines.
    void recordsWithoutAStore()
    {
        // A plain file stands where the store's directory would have to be. Nothing can be created
        // below it whatever rights the user has, which makes this more dependable than taking
        // write permission away.
        const QString blocked = path(QStringLiteral("a-file"));
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const Run r = cli({QStringLiteral("--scenario"), QStringLiteral("memory-dump.scn"), QStringLiteral("--database"),
                           blocked + QStringLiteral("/store.sqlite"), QStringLiteral("record"), QStringLiteral("--samples"),
                           QStringLiteral("3")});
        QCOMPARE(r.code, 0);
        QCOMPARE(lines(r.out).size(), 3);
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.contains("store"));
    }

    // Asking for the sessions of a store that does not exist is an error and must not create it.
    // SQLite by default creates a missing database file on opening, so the absence of the file is
    // checked as well.
    void missingStore()
    {
        const Run r = cli({QStringLiteral("--database"), path(QStringLiteral("none.sqlite")), QStringLiteral("sessions")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("no store"));
        QVERIFY(!QFile::exists(path(QStringLiteral("none.sqlite"))));
    }
};

// Provides a main with a QCoreApplication, which is enough for QProcess and the polling waits, so
// the tests run without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
