#include "FrameEncoder.h"
#include "JsonLinesWriter.h"
#include "RecordValues.h"
#include "SessionRecordReader.h"
#include "SessionReplayer.h"
#include "SessionStore.h"

#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using VirtualInstrument::FrameEncoder;

namespace {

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
    void localClockAcrossTransitions_data();
    void localClockAcrossTransitions();

private:
    QTemporaryDir m_dir;
    SessionStore m_store;
    qint64 m_session = -1;
};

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
    for (int i = 0; i < 250; ++i) {
        const qint64 seq = m_store.appendFrame(frames.at(i % frames.size()), 1000 + i * 10);
        if (i % 3 != 0)
            m_store.markRow(seq);
    }
    QVERIFY(m_store.flush());
}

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
    replayer.replay(m_store.frames(m_session), rowsOnly);

    SessionRecordReader reader(m_store, m_session, rowsOnly, chunk);
    QCOMPARE(reader.total(), rowsOnly ? qint64(166) : qint64(250));
    QByteArrayList chunked;
    QVector<SessionRecordReader::Record> records;
    int chunks = 0;
    while (reader.next(records)) {
        ++chunks;
        for (const SessionRecordReader::Record &r : qAsConst(records))
            chunked << line(values, r.data, r.stored);
    }
    QVERIFY(!reader.failed());
    QCOMPARE(chunks, (250 + chunk - 1) / chunk);
    QVERIFY(!whole.isEmpty());
    QCOMPARE(chunked, whole);
}

// A session still being recorded: the export holds the frames present when it began.
void TestSessionReader::framesAfterTheStartAreLeft()
{
    SessionStore store;
    QVERIFY(store.open(m_dir.filePath(QStringLiteral("growing.sqlite"))));
    const qint64 id = store.beginSession(QStringLiteral("p"), QString());
    const QByteArray ir = frame(FrameEncoder::Live, "IR", "vset=500 vout=498 res=1.00G lc=20.0n");
    for (int i = 0; i < 10; ++i)
        store.appendFrame(ir, i);
    SessionRecordReader reader(store, id, false, 4);
    QVector<SessionRecordReader::Record> records;
    int read = 0;
    while (reader.next(records)) {
        read += records.size();
        store.appendFrame(ir, 100 + read); // recording goes on meanwhile
    }
    QVERIFY(!reader.failed());
    QCOMPARE(read, 10);
}

void TestSessionReader::unknownSessionFails()
{
    SessionRecordReader reader(m_store, 9999, true);
    QVector<SessionRecordReader::Record> records;
    QVERIFY(!reader.next(records));
    QVERIFY(reader.failed());
}

void TestSessionReader::localClockAcrossTransitions_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("transition"); // UTC

    QTest::newRow("Berlin, into summer time") << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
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
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    tzset();
    {
        SessionReplayer replayer;
        StoredFrame stored;
        stored.bytes = frame(FrameEncoder::Live, "RES", "res=1");
        // Minutes from two hours before to two hours after, both ways, then jumps.
        QList<qint64> times;
        const qint64 at = transition.toMSecsSinceEpoch();
        for (qint64 m = -120; m <= 120; ++m)
            times << at + m * 60000 + 7;
        for (qint64 m = 120; m >= -120; m -= 7)
            times << at + m * 60000 - 1;
        times << at - 86400000LL * 200 << at << at + 86400000LL * 200 << at - 1;
        for (const qint64 ms : times) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
            stored.receivedMs = ms;
            const QSharedPointer<DMMData> record = replayer.decode(stored);
            QVERIFY(record);
            const QDateTime fast = record->dateTime;
            QCOMPARE(fast.toMSecsSinceEpoch(), ms);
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
