/*
 * Checks that a kept session read in chunks, on one thread or by several export workers, gives the
 * same records and the same files as reading it whole. One session of 250 frames is written at the
 * start, and the tests that share it only read it; those that append open a store of their own.
 * The expected side comes from a plain path, such as a SessionReplayer run in order or a table
 * written cell by cell, and is compared byte for byte with the chunked side. The last test sets
 * the process's time zone and compares decoded local times with Qt's own conversion.
 */
#include "AnalysisCsvWriter.h"
#include "CellByCell.h"
#include "CsvTableWriter.h"
#include "DataModelIR.h"
#include "DataModelStoredPI.h"
#include "FrameEncoder.h"
#include "JsonLinesWriter.h"
#include "RecordValues.h"
#include "SessionRecordReader.h"
#include "SessionReplayer.h"
#include "SessionExport.h"
#include "SessionStore.h"
#include "StoreRecordSource.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using VirtualInstrument::FrameEncoder;

namespace {

// The encoder answers an empty array for fields it cannot encode. That ends the program here,
// because a test going on with an empty frame would fail later and far from the cause.
QByteArray frame(FrameEncoder::FrameType type, const char *mode, const char *fields)
{
    QString error;
    const QByteArray bytes = FrameEncoder::encode(
        type, QString::fromLatin1(mode), QString::fromLatin1(fields).split(QLatin1Char(' ')), &error);
    if (bytes.isEmpty())
        qFatal("bad test frame: %s", qPrintable(error));
    return bytes;
}

// A record as the export writes it.
QByteArray line(RecordValues &values, const QSharedPointer<DMMData> &record, bool stored)
{
    return JsonLinesWriter::line(1, values.view(record, stored));
}

// An unreadable file gives a marker text instead of an empty array, so a missing export cannot
// pass for an empty one.
QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// A kept session read back a chunk at a time gives what reading it whole gave.
class TestSessionReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void chunksGiveTheWholeSession_data();
    void chunksGiveTheWholeSession();
    void framesAfterTheStartAreLeft();
    void unknownSessionFails();
    void exportInChunksOnWorkers_data();
    void exportInChunksOnWorkers();
    void tableFromTheStoreOnWorkers_data();
    void tableFromTheStoreOnWorkers();
    void cancelledWithWorkersBusy_data();
    void cancelledWithWorkersBusy();
    void localClockAcrossTransitions_data();
    void localClockAcrossTransitions();

private:
    // Members are destroyed in reverse order, so the store closes its database before the
    // directory holding it is removed. Declaring m_store first would turn that around.
    QTemporaryDir m_dir;
    SessionStore m_store;
    // Stays -1 until initTestCase has begun the session; the tests on the shared store read it and
    // leave it alone.
    qint64 m_session = -1;
};

// Runs before the other slots and fills the shared session. The counts the tests expect, 250
// frames and 166 rows, follow from the loop below, so a change to the loop has to be carried over
// to them.
void TestSessionReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_store.open(m_dir.filePath(QStringLiteral("s.sqlite"))), qPrintable(m_store.errorString()));
    m_session = m_store.beginSession(QStringLiteral("/dev/hidraw1"), QStringLiteral("SN"));
    QVERIFY(m_session > 0);
    const QVector<QByteArray> frames{
        frame(FrameEncoder::Live, "IR", "vset=500 vout=498 res=25.0G lc=20.0n irTime=00:10 testing=1"),
        frame(FrameEncoder::Live, "VOLT", "volt=-12 acdc=DC"),
        frame(FrameEncoder::Stored, "PI", "vset=2500 vout=2500 res=2.72G res2=9.20G piValue=3.38 testTime=10:00"),
        // too short to carry a record: kept, never exported
        QByteArray::fromHex("abcd0002020000"),
    };
    // The frame kind repeats every 4 and the missing row mark every 3, so each kind turns up both
    // as a row and not. Indices 0, 3, ... 249 stay unmarked: 84 of 250, which leaves 166 rows. Of
    // these, 41 are the short frame, so 125 rows carry a record.
    for (int i = 0; i < 250; ++i) {
        const qint64 seq = m_store.appendFrame(frames.at(i % frames.size()), 1000 + i * 10);
        if (i % 3 != 0)
            m_store.markRow(seq);
    }
    // Readers on other connections see what has been written to the file, not what still waits in
    // the queue.
    QVERIFY(m_store.flush());
}

// The chunk sizes cover the borders: a single frame, a size that does not divide 250, exactly the
// session, and more than the session holds.
void TestSessionReader::chunksGiveTheWholeSession_data()
{
    QTest::addColumn<int>("chunk");
    QTest::addColumn<bool>("rowsOnly");
    for (const bool rowsOnly : {true, false}) {
        const char *which = rowsOnly ? "rows" : "every frame";
        QTest::addRow("a frame at a time, %s", which) << 1 << rowsOnly;
        QTest::addRow("chunks of 7, %s", which) << 7 << rowsOnly;
        QTest::addRow("one chunk, %s", which) << 250 << rowsOnly;
        QTest::addRow("a chunk larger than the session, %s", which) << 4096 << rowsOnly;
    }
}

// Both sides are turned into text lines before they are compared, so a difference in value, order
// or live/stored kind shows. The line number is fixed at 1 in the helper, which keeps numbering
// out of this test.
void TestSessionReader::chunksGiveTheWholeSession()
{
    QFETCH(int, chunk);
    QFETCH(bool, rowsOnly);

    RecordValues values;
    QByteArrayList whole;
    SessionReplayer replayer;
    connect(&replayer, &SessionReplayer::updateLiveData, this,
            [&](QSharedPointer<DMMData> d) { whole << line(values, d, false); });
    connect(&replayer, &SessionReplayer::updateStoreData, this,
            [&](QSharedPointer<DMMData> d) { whole << line(values, d, true); });
    // Emits the signals connected above during the call, so the list of expected lines is complete
    // when it returns.
    replayer.replay(m_store.frames(m_session), rowsOnly);

    SessionRecordReader reader(m_store, m_session, rowsOnly, chunk);
    // The total counts frames, not records: with rows only it is 166, including the 41 rows whose
    // frame is too short to give a record.
    QCOMPARE(reader.total(), rowsOnly ? qint64(166) : qint64(250));
    QByteArrayList chunked;
    QVector<SessionRecordReader::Record> records;
    int chunks = 0;
    // A true result means a chunk was read, not that it held records. With chunks of one frame,
    // many passes hand back an empty list, and a loop stopping at the first of those would miss
    // the rest.
    while (reader.next(records)) {
        ++chunks;
        for (const SessionRecordReader::Record &r : qAsConst(records))
            chunked << line(values, r.data, r.stored);
    }
    // The loop ends the same way after the last chunk and after an error; this tells the two
    // apart.
    QVERIFY(!reader.failed());
    // Chunks are cut over the session's 250 frames even when just rows are wanted, and the
    // division rounds up. For 7 that is 256 / 7 = 36 chunks: 35 full ones and a last one of 5
    // frames.
    QCOMPARE(chunks, (250 + chunk - 1) / chunk);
    // Two empty lists would compare equal, so the reference has to hold something first.
    QVERIFY(!whole.isEmpty());
    QCOMPARE(chunked, whole);
}

// A session still being recorded: the export holds the frames present when it began.
void TestSessionReader::framesAfterTheStartAreLeft()
{
    // A separate file, since the appends below would upset the counts the other tests expect of
    // the shared session.
    SessionStore store;
    QVERIFY(store.open(m_dir.filePath(QStringLiteral("growing.sqlite"))));
    const qint64 id = store.beginSession(QStringLiteral("p"), QString());
    const QByteArray ir = frame(FrameEncoder::Live, "IR", "vset=500 vout=498 res=1.00G lc=20.0n");
    for (int i = 0; i < 10; ++i)
        store.appendFrame(ir, i);
    SessionRecordReader reader(store, id, false, 4);
    QVector<SessionRecordReader::Record> records;
    int read = 0;
    // The reads give 4, 8 and 10 frames in total, with one frame appended after each. Without the
    // end fixed at the start, a later read could find the frame the one before it had added, and
    // the loop might not finish.
    while (reader.next(records)) {
        read += records.size();
        store.appendFrame(ir, 100 + read); // recording goes on meanwhile
    }
    QVERIFY(!reader.failed());
    QCOMPARE(read, 10);
}

// The first read already answers false, as it would at the end of a session; the failed state is
// what lets a caller tell a missing session from a finished one.
void TestSessionReader::unknownSessionFails()
{
    SessionRecordReader reader(m_store, 9999, true);
    QVector<SessionRecordReader::Record> records;
    QVERIFY(!reader.next(records));
    QVERIFY(reader.failed());
}

void TestSessionReader::exportInChunksOnWorkers_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("rowsOnly");
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("chunk");

    // Held as int so the test column needs no registered type; the value is cast back to the
    // format when the export is called.
    const int csv = RecordFileWriter::AnalysisCsv;
    const int jsonl = RecordFileWriter::JsonLines;
    QTest::newRow("CSV, one worker") << csv << true << 1 << 4096;
    QTest::newRow("CSV, a frame a chunk, eight workers") << csv << true << 8 << 1;
    QTest::newRow("CSV, chunks of 7, three workers") << csv << true << 3 << 7;
    QTest::newRow("CSV every frame, chunks of 13, five workers") << csv << false << 5 << 13;
    // 250 frames in chunks of 249 leave a second chunk of one frame.
    QTest::newRow("CSV, the last chunk one frame") << csv << false << 2 << 249;
    QTest::newRow("JSON Lines, chunks of 7, four workers") << jsonl << true << 4 << 7;
    QTest::newRow("JSON Lines every frame, chunks of 64") << jsonl << false << 8 << 64;
}

// The file is the one the records give written one after the other: numbered over the whole
// session although frames without a record or not a row leave chunks short or empty.
void TestSessionReader::exportInChunksOnWorkers()
{
    QFETCH(int, format);
    QFETCH(bool, rowsOnly);
    QFETCH(int, workers);
    QFETCH(int, chunk);

    const bool json = format == RecordFileWriter::JsonLines;
    RecordValues values;
    QByteArray expected = json ? QByteArray() : AnalysisCsvWriter::header();
    qint64 seq = 0;
    // The running number advances per record, not per frame. A worker formatting a later chunk
    // cannot know its first number from the frame count, which is what comparing whole files
    // brings out.
    const auto add = [&](const QSharedPointer<DMMData> &d, bool stored) {
        const RecordView view = values.view(d, stored, json);
        expected += json ? JsonLinesWriter::line(++seq, view) : AnalysisCsvWriter::line(++seq, view);
    };
    SessionReplayer replayer;
    connect(&replayer, &SessionReplayer::updateLiveData, this, [&](QSharedPointer<DMMData> d) { add(d, false); });
    connect(&replayer, &SessionReplayer::updateStoreData, this, [&](QSharedPointer<DMMData> d) { add(d, true); });
    replayer.replay(m_store.frames(m_session), rowsOnly);

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("out"));
    RecordFileWriter writer;
    ExportProgress progress;
    QString error;
    const ExportStatus status =
        SessionExport::write(m_store, m_session, rowsOnly, writer, fileName, RecordFileWriter::Format(format),
                             progress, &error, ExportPipeline(workers, chunk));
    QVERIFY2(status.ok(), qPrintable(error));
    // The status reports the lines written. With chunks of one frame and rows only that is 125,
    // although 250 chunks were read.
    QCOMPARE(status.rows, seq);
    QCOMPARE(readAll(fileName), expected);
}

void TestSessionReader::tableFromTheStoreOnWorkers_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("chunk");

    QTest::newRow("live rows, one worker") << false << 1 << 4096;
    QTest::newRow("live rows, chunks of 5, three workers") << false << 3 << 5;
    QTest::newRow("live rows, a row a chunk, eight workers") << false << 8 << 1;
    QTest::newRow("stored rows, chunks of 3, two workers") << true << 2 << 3;
}

// Rows read back from the store by the workers' own connections show what the table shows;
// the newest row, held by the model, among them.
void TestSessionReader::tableFromTheStoreOnWorkers()
{
    QFETCH(bool, stored);
    QFETCH(int, workers);
    QFETCH(int, chunk);

    StoreRecordSource source(&m_store);
    const QList<Column *> columns = DataModel::createColumns(stored ? DMMData::dmPI : DMMData::dmIR);
    // The cast gives both branches a common type; pointers to two different models would not
    // combine in one conditional expression.
    std::unique_ptr<DataModel> model(stored ? static_cast<DataModel *>(new DataModelStoredPI(columns))
                                            : new DataModelIR(columns));
    model->setRecordSource(&source);
    // The store tells what it has written through the event loop.
    QCoreApplication::processEvents();
    SessionReplayer replayer;
    // Live rows of every mode go into the IR table: the others show empty cells.
    connect(&replayer, stored ? &SessionReplayer::storedRow : &SessionReplayer::liveRow, this,
            [&](QSharedPointer<DMMData> d, quint64 key) { model->addData(d, key); });
    replayer.replayRows(&m_store, m_session);
    // Guards against comparing two nearly empty tables: the session gives 84 live rows or 41
    // stored ones.
    QVERIFY(model->rowCount() > 20);
    // No record is held in memory, so both exports below have to fetch the rows through the record
    // source.
    QCOMPARE(model->heldRecords(), qint64(0));

    QTemporaryDir dir;
    ExportProgress progress;
    const QString chunked = dir.filePath(QStringLiteral("chunked.csv"));
    QVERIFY(CsvTableWriter::write(model.get(), chunked, progress, ExportPipeline(workers, chunk)).ok());
    CellByCell cells(*model);
    const QString perCell = dir.filePath(QStringLiteral("cells.csv"));
    QVERIFY(CsvTableWriter::write(&cells, perCell));
    const QByteArray written = readAll(chunked);
    // One line per row plus the header. It also rules out two unreadable files, whose equal marker
    // texts hold no line break.
    QCOMPARE(written.count('\n'), model->rowCount() + 1);
    QCOMPARE(written, readAll(perCell));
    // The model was built on these columns, so it goes before they are deleted.
    model.reset();
    qDeleteAll(columns);
}

void TestSessionReader::cancelledWithWorkersBusy_data()
{
    QTest::addColumn<bool>("table"); // the store-backed table's CSV, else the CSV for analysis

    QTest::newRow("table CSV") << true;
    QTest::newRow("CSV for analysis") << false;
}

// Cancelled halfway while the workers still read and format chunks further on: the old file
// stays byte for byte, nothing is left beside it.
void TestSessionReader::cancelledWithWorkersBusy()
{
    QFETCH(bool, table);

    QTemporaryDir dir;
    SessionStore store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("long.sqlite"))));
    const qint64 id = store.beginSession(QStringLiteral("p"), QString());
    const QByteArray ir = frame(FrameEncoder::Live, "IR", "vset=500 vout=498 res=1.00G lc=20.0n");
    const int frames = 20000;
    StoreRecordSource source(&store);
    const QList<Column *> columns = DataModel::createColumns(DMMData::dmIR);
    DataModelIR model(columns);
    model.setRecordSource(&source);
    for (int i = 0; i < frames; ++i) {
        const qint64 seq = store.appendFrame(ir, 1000 + i);
        store.markRow(seq);
        // The row is added with a null record and just its key, so its cells can come from the
        // store alone.
        model.addData(QSharedPointer<DMMData>(), StoreRecordSource::keyOf(id, seq));
    }
    QVERIFY(store.flush());
    // Waits with the event loop running, since the store's word that the frames are written
    // arrives through it.
    QTRY_COMPARE(model.heldRecords(), qint64(0));

    const QString fileName = dir.filePath(QStringLiteral("old.csv"));
    const QByteArray old = "the earlier export\n";
    {
        // The inner block closes the file, so the old content is on disk before the export begins.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    qint64 lastReport = -1;
    // Returning false asks for the cancel. It does so from half the total on, when later chunks of
    // the roughly 207 (20000 / 97) may still be in work.
    ExportProgress progress([&](qint64 done, qint64 total) {
        lastReport = done;
        return done < total / 2;
    }, 1);
    const ExportPipeline pipeline(6, 97);
    ExportStatus status;
    if (table) {
        status = CsvTableWriter::write(&model, fileName, progress, pipeline);
    } else {
        RecordFileWriter writer;
        status = SessionExport::write(store, id, true, writer, fileName, RecordFileWriter::AnalysisCsv,
                                      progress, nullptr, pipeline);
    }
    QCOMPARE(int(status.outcome), int(ExportStatus::Cancelled));
    // The lower bound shows that the callback brought about the cancel, the upper one that the
    // export had not run to its end.
    QVERIFY2(lastReport >= frames / 2 && lastReport < frames, qPrintable(QString::number(lastReport)));
    QCOMPARE(readAll(fileName), old);
    // The database shares the directory, so the filter picks the names beginning like the target;
    // a leftover would appear as a second entry.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("old*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("old.csv")});
    qDeleteAll(columns);
}

void TestSessionReader::localClockAcrossTransitions_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("transition"); // UTC

    // At 01:00 UTC the local clock jumps from 02:00 to 03:00.
    QTest::newRow("Berlin, into summer time") << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
    // Here it goes from 03:00 back to 02:00, so that local hour occurs twice and its offset is
    // needed to tell the two apart.
    QTest::newRow("Berlin, out of it") << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC);
    // Half an hour, at half past the UTC hour.
    QTest::newRow("Lord Howe") << QByteArray("Australia/Lord_Howe") << QDateTime(QDate(2026, 4, 4), QTime(15, 0), Qt::UTC);
    QTest::newRow("UTC, no transitions") << QByteArray("UTC") << QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC);
}

// Records read back carry the local time of their reception, on either side of a change.
void TestSessionReader::localClockAcrossTransitions()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, transition);
    const QByteArray saved = qgetenv("TZ");
    // An unset variable and an empty one read the same, so whether it was set is kept separately
    // for the restore.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    // Makes the C library take up the changed variable.
    tzset();
    {
        // One replayer decodes the whole list, so an offset carried over wrongly from one record
        // to the next would show.
        SessionReplayer replayer;
        StoredFrame stored;
        stored.bytes = frame(FrameEncoder::Live, "RES", "res=1");
        // Minutes from two hours before to two hours after, both ways, then jumps.
        QList<qint64> times;
        const qint64 at = transition.toMSecsSinceEpoch();
        // Seven milliseconds past each minute, 241 times in rising order.
        for (qint64 m = -120; m <= 120; ++m)
            times << at + m * 60000 + 7;
        // Backwards, one millisecond short of a minute. Steps of 7 go from 1 to -6 and miss the
        // change itself, so its last millisecond is added below.
        for (qint64 m = 120; m >= -120; m -= 7)
            times << at + m * 60000 - 1;
        times << at - 86400000LL * 200 << at << at + 86400000LL * 200 << at - 1;
        for (const qint64 ms : times) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
            stored.receivedMs = ms;
            const QSharedPointer<DMMData> record = replayer.decode(stored);
            QVERIFY(record);
            const QDateTime fast = record->dateTime;
            // The instant alone would be right even with a wrong offset, so the offset, the summer
            // time flag and the printed text are compared too.
            QCOMPARE(fast.toMSecsSinceEpoch(), ms);
            QCOMPARE(fast.timeSpec(), Qt::LocalTime);
            QCOMPARE(fast.isDaylightTime(), local.isDaylightTime());
            QCOMPARE(fast.offsetFromUtc(), local.offsetFromUtc());
            QCOMPARE(JsonLinesWriter::timeText(fast), JsonLinesWriter::timeText(local));
        }
    }
    if (hadZone)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();
}

QTEST_GUILESS_MAIN(TestSessionReader)
#include "tst_session_reader.moc"
