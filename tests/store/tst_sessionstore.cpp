// The store on its own: what goes in comes back in order, sessions continue, old files
// are brought up to date, and a store that cannot write never takes the program with it.

#include "FrameEncoder.h"
#include "HIDDevice.h"
#include "VirtualInstrument.h"
#include "MyDMM.h"
#include "RecordValues.h"
#include "SessionReplayer.h"
#include "SessionStore.h"
#include "StoreSchema.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using VirtualInstrument::FrameEncoder;

namespace {

// Root ignores file permissions; without these capabilities a read-only file is one.
bool dropPermissionOverrides()
{
    // Without root the permission bits already hold for the process.
    if (geteuid() != 0)
        return true;
    // Version 3 describes the sets in two 32-bit halves, hence the array of two. Process id 0
    // means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // The present sets are read first so that the other capabilities are written back unchanged.
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // The three capabilities have numbers below 32, so their bits lie in the first half. Clearing
    // the effective set is enough, as that is the one the kernel checks.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    // This applies to the calling thread and is inherited by threads started later, so it has to
    // happen before a store is opened.
    return syscall(SYS_capset, &header, data) == 0;
}

// Empty parts are skipped, so doubled spaces in the field text do no harm. A frame that cannot be
// encoded ends the program at once with the encoder's reason.
QByteArray frame(FrameEncoder::FrameType type, const QString &mode, const QString &fields)
{
    QString error;
    const QByteArray bytes = FrameEncoder::encode(type, mode, fields.split(QLatin1Char(' '), Qt::SkipEmptyParts), &error);
    if (bytes.isEmpty())
        qFatal("bad test frame: %s", qPrintable(error));
    return bytes;
}

// One frame of every mode, live and stored, as an instrument sends them.
QVector<QByteArray> everyMode()
{
    // The order is relied on: indices 0 to 7 are live and 8 to 14 stored, and tests pick frames by
    // index, such as 0 for live IR and 4 for live COMP. There is no stored DAR, which makes 15 in
    // all.
    const auto L = FrameEncoder::Live;
    const auto S = FrameEncoder::Stored;
    return {
        frame(L, "IR", "vset=500 vout=498 res=25.0G lc=20.0n dar=1.45 pi=2.31 irTime=10:00 testing=1"),
        frame(L, "Time", "vset=1000 vout=1000 res=2.60G lc=385n testTime=00:30 timeSet=01:00 testing=1"),
        frame(L, "PI", "vset=2500 vout=2500 res=2.72G res2=9.20G piValue=3.38 testTime=10:00 timeSet=01:00 timeSet2=10:00"),
        frame(L, "DAR", "vset=1000 vout=1000 res=1.04G res2=1.44G darValue=1.38 res2Over=1"),
        frame(L, "COMP", "vset=500 vout=490 resComp=100M res=35.2M lc=14.2u result=fail"),
        frame(L, "CAP", "vset=500 cap=0.25uF testing=1"),
        frame(L, "VOLT", "volt=-12 acdc=DC"),
        frame(L, "RES", "res=0 status=---- testing=1"),
        frame(S, "IR", "vset=1000 vout=999 res=10.0T resOver=1 lc=0.10n irTime=00:30"),
        frame(S, "Time", "vset=1000 vout=1000 res=2.60G lc=385n testTime=01:00"),
        frame(S, "PI", "vset=2500 vout=2500 res=2.72G res2=9.20G piValue=3.38 testTime=10:00"),
        frame(S, "COMP", "vset=500 vout=500 resComp=100M res=2.50G lc=200n result=pass"),
        frame(S, "CAP", "vset=500 cap=0 low=1"),
        frame(S, "VOLT", "volt=0 acdc=DC overload=1"),
        frame(S, "RES", "res=0.52 testing=1"),
    };
}

// Flattens a view into one list that can be kept and compared after the record is gone. Names go
// in next to their values, so a figure that moved to another cell or flag counts as a difference.
QVariantList viewOf(const RecordView &v)
{
    QVariantList out{v.time, v.kind, v.mode};
    for (const auto &c : v.cells)
        out << c.first << c.second;
    for (const auto &x : v.values)
        out << x.first << x.second;
    for (const auto &x : v.flags)
        out << x.first << x.second;
    return out;
}

} // namespace

// The tests work on real files in one temporary directory, with a new file per test, so they do
// not depend on each other's sessions. Several open the same path again, or reach it over a second
// SQLite connection, to see what actually arrived on disk.
class TestSessionStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    // The counter is raised before use, so the first name is store-1 and no two calls give the
    // same path.
    QString newPath() { return m_dir.filePath(QStringLiteral("store-%1.sqlite").arg(++m_files)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Comes before the first store is opened; run as root, the read-only case would otherwise
        // be able to write.
        QVERIFY(dropPermissionOverrides());
    }

    // Writes 15 frames, closes the store, and reads them back through a second one, so the values
    // checked come from the file and not from memory.
    void framesComeBackInOrder()
    {
        const QString path = newPath();
        const QVector<QByteArray> frames = everyMode();
        qint64 id = -1;
        {
            SessionStore store;
            QVERIFY2(store.open(path), qPrintable(store.errorString()));
            id = store.beginSession(QStringLiteral("/dev/hidraw3"), QStringLiteral("SN-1"));
            QVERIFY(id > 0);
            for (int i = 0; i < frames.size(); ++i) {
                const qint64 seq = store.appendFrame(frames.at(i), 1000 + i);
                // Sequence numbers start at 1 in a session, one above the index in the list.
                QCOMPARE(seq, qint64(i + 1));
                // Every other frame became a row; one is marked after it was written.
                if (i % 2 == 0 && i != 4)
                    store.markRow(seq);
            }
            // Puts frame 5 into the file before it is marked, so the mark has to change a written
            // row and its count instead of a frame still waiting.
            QVERIFY(store.flush());
            store.markRow(5);
            QVERIFY(store.flush());
            // Marked again, this time with no flush after it, so closing has to write it without
            // counting the row twice.
            store.markRow(5);
            store.setNote(id, QStringLiteral("transformer T2, after repair"));
        } // closing ends the session and writes the rest

        SessionStore store;
        QVERIFY(store.open(path));
        const SessionInfo info = store.session(id);
        QCOMPARE(info.devicePath, QStringLiteral("/dev/hidraw3"));
        QCOMPARE(info.serial, QStringLiteral("SN-1"));
        QCOMPARE(info.note, QStringLiteral("transformer T2, after repair"));
        // No end was recorded by hand; it comes from closing the store with the session open.
        QVERIFY(info.endedMs >= info.startedMs);
        QCOMPARE(info.frameCount, qint64(frames.size()));
        // 1000 + 15 - 1 = 1014, the reception time of the last frame.
        QCOMPARE(info.lastFrameMs, qint64(1000 + frames.size() - 1));
        QVERIFY(!info.programVersion.isEmpty());
        // Rows: frames 0, 2, 4, ... i.e. live IR, PI, COMP, VOLT; stored IR, PI, CAP, RES.
        QCOMPARE(info.rowsPerMode.value(DMMData::dmIR), qint64(2));
        // The Time frames sit at indices 1 and 9, both odd, so the mode has frames but no rows.
        QCOMPARE(info.rowsPerMode.value(DMMData::dmTime), qint64(0));
        // Live RES at index 7 is no row; stored RES at index 14 is.
        QCOMPARE(info.rowsPerMode.value(DMMData::dmRES), qint64(1));
        // Marked after it was written, twice: one row.
        QCOMPARE(info.rowsPerMode.value(DMMData::dmCOMP), qint64(1));

        const QVector<StoredFrame> back = store.frames(id);
        QCOMPARE(back.size(), frames.size());
        for (int i = 0; i < back.size(); ++i) {
            QCOMPARE(back.at(i).seq, qint64(i + 1));
            QCOMPARE(back.at(i).bytes, frames.at(i));
            QCOMPARE(back.at(i).receivedMs, qint64(1000 + i));
            // Live frames carry type 2, stored ones 3, and the list changes over at index 8.
            QCOMPARE(back.at(i).type, i < 8 ? 2 : 3);
            // The mode is the byte at offset 5 of the frame. The unsigned cast keeps values from
            // 128 up from turning negative.
            QCOMPARE(back.at(i).mode, int(uchar(frames.at(i).at(5))));
            QCOMPARE(back.at(i).row, i % 2 == 0);
        }
        QVERIFY(store.checkIntegrity());
    }

    // The tables' cells, the numbers and the times of a replayed session are those of the
    // records the link decoded when the frames came in from the instrument.
    void replayGivesWhatTheLinkGave()
    {
        QString scenario = QStringLiteral("interval 5\n");
        const QVector<QByteArray> frames = everyMode();
        for (int i = 0; i < frames.size(); ++i) {
            // Noise and a broken frame between good ones are never kept.
            if (i == 3)
                scenario += QStringLiteral("raw 00ff12abcd0005ff\n");
            if (i == 9)
                scenario += QStringLiteral("corrupt 8\n");
            scenario += QStringLiteral("raw %1\n").arg(QString::fromLatin1(frames.at(i).toHex()));
        }
        VirtualInstrument::setInstrumentCount(1);
        QString error;
        QVERIFY2(VirtualInstrument::setInstrumentScenarioText(0, scenario, &error), qPrintable(error));
        // The instrument is found by the same enumeration as a real device, which also gives the
        // path and serial number for the session.
        const QList<HIDDevInfo> found = HIDDevice::enumerate(VirtualInstrument::instrumentVendorId,
                                                             VirtualInstrument::instrumentProductId);
        QCOMPARE(found.size(), 1);

        SessionStore store;
        QVERIFY(store.open(newPath()));
        MyDMM link;
        RecordValues values;
        QVector<QVariantList> shown;
        qint64 lastSeq = 0;
        // The link has to announce a frame before the record decoded from it, since the two
        // handlers below mark whichever frame was appended last. The other order would mark the
        // frame before.
        connect(&link, &MyDMM::frameAccepted, &store, [&](const QByteArray &f, qint64 ms) { lastSeq = store.appendFrame(f, ms); });
        connect(&link, &MyDMM::updateLiveData, this, [&](QSharedPointer<DMMData> d) {
            store.markRow(lastSeq);
            shown << viewOf(values.view(d, false));
        });
        connect(&link, &MyDMM::updateStoreData, this, [&](QSharedPointer<DMMData> d) {
            store.markRow(lastSeq);
            shown << viewOf(values.view(d, true));
        });
        QVERIFY(link.open(found.constFirst().path));
        // The session has to be begun before the wait below handles frames, or they would have
        // none to go into.
        QVERIFY(store.beginSession(found.constFirst().path, found.constFirst().serialNumber) > 0);
        // Runs the event loop for up to ten seconds. Of the 15 frames sent, 14 are expected to be
        // shown, the corrupt step costing one.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), frames.size() - 1, 10000);
        link.close();

        // Read with no flush in between, so frames still waiting to be written have to be in the
        // result as well.
        const QVector<StoredFrame> kept = store.frames(store.currentSession());
        // The same 14: neither the noise nor the broken frame was kept.
        QCOMPARE(kept.size(), shown.size());
        SessionReplayer replayer;
        QVector<QVariantList> replayed;
        connect(&replayer, &SessionReplayer::updateLiveData, this, [&](QSharedPointer<DMMData> d) { replayed << viewOf(values.view(d, false)); });
        connect(&replayer, &SessionReplayer::updateStoreData, this, [&](QSharedPointer<DMMData> d) { replayed << viewOf(values.view(d, true)); });
        // Replays rows only, so a frame whose mark went astray would be missing from the list.
        replayer.replay(kept, true);
        QCOMPARE(replayed, shown);
    }

    // Follows one session through a break that healed, an end, a continuation and a break that did
    // not heal.
    void continuedSessionGoesOn()
    {
        SessionStore store;
        QVERIFY(store.open(newPath()));
        const QByteArray f = everyMode().constFirst();
        const qint64 id = store.beginSession(QStringLiteral("p"), QStringLiteral("s"));
        store.appendFrame(f, 10);
        store.appendFrame(f, 20);
        store.recordLinkLost(25);
        store.recordLinkReturned(4025);
        store.appendFrame(f, 4030);
        store.endSession();
        QVERIFY(store.session(id).endedMs > 0);

        // The program lost the link for good and closed; the instrument came back later.
        QVERIFY(store.continueSession(id));
        // Continuing takes the end time away again; -1 stands for a session still open.
        QCOMPARE(store.session(id).endedMs, qint64(-1));
        // Three frames were there, so numbering goes on at 4. Starting again at 1 would collide
        // with the sequence numbers already stored.
        QCOMPARE(store.appendFrame(f, 9000), qint64(4));
        store.recordLinkLost(9100);
        // Ended while the link was still lost, which leaves the second gap without a return.
        store.endSession();

        const SessionInfo info = store.session(id);
        QCOMPARE(info.frameCount, qint64(4));
        QCOMPARE(info.gaps.size(), 2);
        QCOMPARE(info.gaps.at(0).lostMs, qint64(25));
        QCOMPARE(info.gaps.at(0).returnedMs, qint64(4025));
        // The open gap is kept with -1 and not closed with the session's end time.
        QCOMPARE(info.gaps.at(1).returnedMs, qint64(-1));
        // An unknown session is refused with an error text, and no session is made for the number.
        QVERIFY(!store.continueSession(12345));
        QVERIFY(!store.errorString().isEmpty());
    }

    void deletingTakesTheFramesAlong()
    {
        SessionStore store;
        QVERIFY(store.open(newPath()));
        const qint64 first = store.beginSession(QStringLiteral("a"), QString());
        store.appendFrame(everyMode().at(0), 1);
        // Beginning the second session makes it the one recorded, which frees the first for
        // deletion.
        const qint64 second = store.beginSession(QStringLiteral("b"), QString());
        store.appendFrame(everyMode().at(1), 2);
        QVERIFY2(!store.deleteSession(second), "the session being recorded");
        QVERIFY(store.deleteSession(first));
        // Deleting a session that is already gone reports failure instead of passing silently.
        QVERIFY(!store.deleteSession(first));
        QCOMPARE(store.sessions().size(), 1);
        QCOMPARE(store.lastSessionId(), second);
        QVERIFY(store.frames(first).isEmpty());
        QCOMPARE(store.frames(second).size(), 1);
        // A note for a missing session fails too, so the caller learns that nothing was changed.
        QVERIFY(!store.setNote(first, QStringLiteral("gone")));
    }

    // A file an earlier program left: its sessions and frames stay and the new parts work.
    void migratesFromFirstLayout()
    {
        const QString path = newPath();
        {
            // Builds the file with plain SQL and no SessionStore, which would bring it up to date
            // on opening. The block ends the query and the handle, as the connection may be
            // removed only when nothing uses it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Step 0 leads from an empty file to layout 1; the version number is set by hand
            // afterwards.
            for (const QString &sql : StoreSchema::steps(0))
                QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 1")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO session VALUES (7, '/dev/hidraw0', 'OLD', 100, 200, '0.9', 'old note')")));
            // The values go in by position: session, sequence number, reception time, type, mode,
            // row mark and the frame's bytes.
            q.prepare(QStringLiteral("INSERT INTO frame VALUES (7, 1, 150, 2, 0, 1, ?)"));
            q.addBindValue(everyMode().constFirst());
            QVERIFY(q.exec());
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("v1"));

        SessionStore store;
        // Opening is what runs the migration; the checks after it read the old data through the
        // new layout.
        QVERIFY2(store.open(path), qPrintable(store.errorString()));
        const SessionInfo old = store.session(7);
        QCOMPARE(old.serial, QStringLiteral("OLD"));
        QCOMPARE(old.note, QStringLiteral("old note"));
        QCOMPARE(store.frames(7).size(), 1);
        QCOMPARE(store.frames(7).constFirst().bytes, everyMode().constFirst());
        // No counts were inserted, so the 1 frame, its 1 row and the time 150 must have been
        // worked out from the old frame during the migration.
        QCOMPARE(old.frameCount, qint64(1));
        QCOMPARE(old.rowsPerMode.value(DMMData::dmIR), qint64(1));
        QCOMPARE(old.lastFrameMs, qint64(150));
        QVERIFY(store.continueSession(7));
        store.recordLinkLost(300);
        // The old file held frame 1, so the continued session gives out 2.
        QCOMPARE(store.appendFrame(everyMode().at(1), 400), qint64(2));
        store.endSession();
        QCOMPARE(store.session(7).gaps.size(), 1);
        QCOMPARE(store.session(7).frameCount, qint64(2));
        // Closed first, so the version below is read from a finished file over a connection of the
        // test's own.
        store.close();

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QCOMPARE(StoreSchema::version(db), StoreSchema::currentVersion());
        db.close();
        // Lets go of the last handle; Qt warns when a connection still in use is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // Every older layout gains the report table and keeps its sessions, frames and note.
    void migratesToReportLayout_data()
    {
        QTest::addColumn<int>("from");
        // One case for each layout from 1 up to the one before the current, so a new layout is
        // covered without touching this list.
        for (int v = 1; v < StoreSchema::currentVersion(); ++v)
            QTest::addRow("layout %d", v) << v;
    }

    void migratesToReportLayout()
    {
        QFETCH(int, from);
        const QString path = newPath();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Applies steps 0 to from - 1; for layout 3 these are steps 0, 1 and 2.
            for (int v = 0; v < from; ++v) {
                for (const QString &sql : StoreSchema::steps(v))
                    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
            }
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(from)));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO session VALUES (5, '/dev/hidraw0', 'OLD', 100, 200, '0.9', 'kept')")));
            q.prepare(QStringLiteral("INSERT INTO frame VALUES (5, 1, 150, 2, 0, 1, ?)"));
            q.addBindValue(everyMode().constFirst());
            QVERIFY(q.exec());
            // From layout 3 on the counts have their own table, which a real file would have
            // filled. For older layouts the migration has to count the frame itself; both ways
            // must end at one frame.
            if (from >= 3)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO session_mode VALUES (5, 0, 1, 1, 150)")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        SessionStore store;
        QVERIFY2(store.open(path), qPrintable(store.errorString()));
        const SessionInfo old = store.session(5);
        QCOMPARE(old.note, QStringLiteral("kept"));
        QCOMPARE(old.frameCount, qint64(1));
        QCOMPARE(store.frames(5).constFirst().bytes, everyMode().constFirst());
        // Just three fields are filled, so a report with absent figures has to be accepted after
        // the migration.
        SessionReport report;
        report.sessionId = 5;
        report.asset = QStringLiteral("M1");
        report.testedMs = 150;
        QVERIFY2(store.saveReport(report), qPrintable(store.errorString()));
        // Asks for tests before 1000, where the one at 150 lies; -1 matches no session, so none is
        // left out.
        QCOMPARE(store.reports(QStringLiteral("M1"), 1000, -1).size(), 1);
    }

    // What the trend of a report is read from: earlier tests of the same asset in other
    // sessions, oldest first, absent figures staying absent.
    void reportsOfAnAsset()
    {
        SessionStore store;
        QVERIFY(store.open(newPath()));
        QVector<qint64> ids;
        for (int i = 0; i < 4; ++i)
            ids << store.beginSession(QStringLiteral("/dev/hidraw0"), QString());
        store.endSession();
        const auto keep = [&](qint64 id, const QString &asset, qint64 testedMs, std::optional<double> r60,
                              std::optional<double> pi) {
            SessionReport r;
            r.sessionId = id;
            r.asset = asset;
            r.testedMs = testedMs;
            // The temperature follows the resistance: 30 when there is one, absent otherwise. The
            // making time is set one above the test time so the two cannot be mixed up unnoticed.
            r.temperatureC = r60 ? std::optional<double>(30.0) : std::nullopt;
            r.r60At40Ohm = r60;
            r.pi = pi;
            r.madeMs = testedMs + 1;
            return store.saveReport(r);
        };
        // Saved out of time order, 2000 before 1000, so the ascending result cannot come from the
        // order of insertion.
        QVERIFY(keep(ids[1], QStringLiteral("M1"), 2000, 1e9, 3.5));
        QVERIFY(keep(ids[0], QStringLiteral("M1"), 1000, std::nullopt, std::nullopt));
        // Another asset, tested at 1500 between the two expected entries; it would show up in the
        // middle if the asset were not looked at.
        QVERIFY(keep(ids[2], QStringLiteral("M2"), 1500, 2e9, 2.0));
        QVERIFY(keep(ids[3], QStringLiteral("M1"), 3000, 4e9, 4.0));
        // A second report of a session replaces its first.
        QVERIFY(keep(ids[1], QStringLiteral("M1"), 2000, 1.5e9, 3.0));
        // A report needs its session to exist, and 999 does not.
        QVERIFY(!keep(999, QStringLiteral("M1"), 500, 1e9, 1.0));

        // Asked as the report of the last session would ask: before its own time 3000 and without
        // itself. That leaves the tests at 1000 and 2000.
        const QVector<SessionReport> trend = store.reports(QStringLiteral("M1"), 3000, ids[3]);
        QCOMPARE(trend.size(), 2);
        QCOMPARE(trend[0].sessionId, ids[0]);
        // Absent figures come back absent and not as zero, which a trend would take for a measured
        // value.
        QVERIFY(!trend[0].r60At40Ohm && !trend[0].pi && !trend[0].temperatureC);
        QCOMPARE(trend[1].sessionId, ids[1]);
        // The figures of the replacing report; 1e9 here would mean that the first one had
        // survived.
        QCOMPARE(*trend[1].r60At40Ohm, 1.5e9);
        QCOMPARE(*trend[1].pi, 3.0);
        QCOMPARE(*trend[1].temperatureC, 30.0);
        QCOMPARE(trend[1].madeMs, qint64(2001));
        // Its own session never lists itself, even when tested earlier than asked.
        QCOMPARE(store.reports(QStringLiteral("M1"), 5000, ids[1]).size(), 2);
        QVERIFY(store.reports(QStringLiteral("M3"), 5000, -1).isEmpty());

        // Deleting a session takes its report along.
        QVERIFY(store.deleteSession(ids[0]));
        // Reports of sessions 1 and 3 are left, at 2000 and 3000; the one at 1000 went with its
        // session.
        QCOMPARE(store.reports(QStringLiteral("M1"), 5000, -1).size(), 2);
    }

    void refusesNewerLayout()
    {
        const QString path = newPath();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("new"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE future (x)")));
            // A version far above the current one marks the file as made by a later program.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 99")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("new"));
        SessionStore store;
        QVERIFY(!store.open(path));
        QVERIFY2(store.errorString().contains(QLatin1String("newer")), qPrintable(store.errorString()));
        // A store that did not open still takes calls and answers with values no real session or
        // frame has: -1 for a session, and 0 for a frame, since numbering starts at 1.
        QCOMPARE(store.beginSession(QStringLiteral("p"), QString()), qint64(-1));
        QCOMPARE(store.appendFrame(everyMode().constFirst(), 1), qint64(0));
    }

    // Each way a store stops writing: reported once with the reason, and the caller goes
    // on appending as if nothing happened.
    void failingStoreKeepsWorking_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "read-only" << "readonly";
        QTest::newRow("full") << "full" << "full";
        QTest::newRow("locked by another program") << "locked" << "locked";
    }

    void failingStoreKeepsWorking()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        const QString path = newPath();
        {
            // Creates the file with its full layout and closes it, so the failure meets writing
            // and not the making of the tables.
            SessionStore first;
            QVERIFY(first.open(path));
        }
        QSqlDatabase other;
        if (how == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        }
        SessionStore store;
        // Both spies are attached before opening, so a signal sent during it is counted as well.
        QSignalSpy failed(&store, &SessionStore::failed);
        QSignalSpy recovered(&store, &SessionStore::recovered);
        // Set before the file is opened: 40960 bytes for the tables and the 3000 frames appended
        // below.
        if (how == QLatin1String("full"))
            store.setSizeLimit(40 * 1024);
        // A read-only file may be refused at opening or at the first write; both count as handled,
        // and the branches below check whichever happened.
        const bool opened = store.open(path);
        if (opened)
            store.beginSession(QStringLiteral("p"), QString());
        // The lock is taken after the session has begun, because beginning one has to write too.
        if (how == QLatin1String("locked")) {
            QVERIFY(opened);
            QVERIFY(store.currentSession() > 0);
            // SQLite locks hold between connections, so a second one in the same process can play
            // the other program. The handle is declared further out to keep the lock through the
            // appends.
            other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        if (opened) {
            // 3000 frames in 40960 bytes would leave less than 14 bytes for each, row overhead and
            // tables included, so the full case is sure to reach its limit.
            for (int i = 0; i < 3000; ++i)
                store.appendFrame(everyMode().at(i % 8), i);
            QVERIFY(!store.flush());
            // The signal arrives through the event loop, so it is waited for and not expected
            // right after the flush.
            QTRY_COMPARE(failed.size(), 1);
            QVERIFY2(failed.first().first().toString().contains(reason, Qt::CaseInsensitive),
                     qPrintable(failed.first().first().toString()));
            // Still failing: not reported again.
            store.appendFrame(everyMode().constFirst(), 5000);
            QVERIFY(!store.flush());
            // Gives a second report time to arrive; without the wait the count could still be 1
            // just because no event had been handled.
            QTest::qWait(50);
            QCOMPARE(failed.size(), 1);
        } else {
            QVERIFY(!store.errorString().isEmpty());
            QCOMPARE(store.appendFrame(everyMode().constFirst(), 1), qint64(0));
        }

        if (how == QLatin1String("locked")) {
            // Released: everything waiting goes in after all.
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
            QVERIFY2(store.flush(), qPrintable(store.errorString()));
            QTRY_COMPARE(recovered.size(), 1);
            // Nothing waits any more, so the frames gathered during the lock have left the queue.
            QCOMPARE(store.pendingFrames(), qint64(0));
        }
        store.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (how == QLatin1String("locked")) {
            SessionStore again;
            QVERIFY(again.open(path));
            // The 3000 frames from the loop and the one appended while the store was still
            // failing: none was lost to the lock.
            QCOMPARE(again.frames(again.lastSessionId()).size(), 3001);
        }
    }
};

// Supplies an event loop without a display, which the waits for store and link signals need.
QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
