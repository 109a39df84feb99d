#include "FrameBatchWriter.h"
#include "StoreSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// One batch of frames in one transaction, against a store in memory: the frames, the rows
// marked after they were written, the per-mode counts, and nothing left of a failed batch.
class TestFrameBatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void runs_data();
    void runs();
    void countsFramesAndRowsOnce();
    void failedBatchLeavesNothing();

private:
    // "frames rows last_ms" of the session's mode, empty when it has no counts.
    QString counts(qint64 session, int mode);
    qint64 rowFlag(qint64 session, qint64 seq);

    QSqlDatabase m_db;
};

namespace {

FrameQueue::Pending pending(qint64 session, qint64 seq, int mode = 0, bool row = false,
                            qint64 ms = 0)
{
    FrameQueue::Pending p;
    p.session = session;
    p.frame.seq = seq;
    p.frame.type = 2;
    p.frame.mode = mode;
    p.frame.row = row;
    p.frame.receivedMs = ms;
    p.frame.bytes = QByteArray("\xAB\xCD", 2);
    return p;
}

} // namespace

void TestFrameBatch::initTestCase()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("batch"));
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_db.open());
    // As the store's own connection: a session deleted takes its frames and counts.
    QVERIFY(QSqlQuery(m_db).exec(QStringLiteral("PRAGMA foreign_keys=ON")));
    QString error;
    QVERIFY2(StoreSchema::migrate(m_db, &error), qPrintable(error));
}

void TestFrameBatch::init()
{
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("DELETE FROM session")));
    for (int id : {1, 2})
        QVERIFY(
            q.exec(QStringLiteral(
                       "INSERT INTO session (id, device_path, serial, started_ms, program_version)"
                       " VALUES (%1, '', '', 0, '')")
                       .arg(id)));
}

void TestFrameBatch::cleanupTestCase()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("batch"));
}

QString TestFrameBatch::counts(qint64 session, int mode)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT frames, rows, last_ms FROM session_mode WHERE session_id = ? AND mode = ?"));
    q.addBindValue(session);
    q.addBindValue(mode);
    if (!q.exec() || !q.next())
        return QString();
    return QStringLiteral("%1 %2 %3")
        .arg(q.value(0).toLongLong())
        .arg(q.value(1).toLongLong())
        .arg(q.value(2).toLongLong());
}

qint64 TestFrameBatch::rowFlag(qint64 session, qint64 seq)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT is_row FROM frame WHERE session_id = ? AND seq = ?"));
    q.addBindValue(session);
    q.addBindValue(seq);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

void TestFrameBatch::runs_data()
{
    QTest::addColumn<QVector<qint64>>("frames"); // session, seq pairs
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << QVector<qint64>{} << "";
    QTest::newRow("one unbroken run") << QVector<qint64>{1, 1, 1, 2, 1, 3} << "1:1-3";
    QTest::newRow("a gap") << QVector<qint64>{1, 1, 1, 2, 1, 5} << "1:1-2 1:5-5";
    QTest::newRow("sessions interleaved")
        << QVector<qint64>{1, 4, 2, 5, 1, 5} << "1:4-4 2:5-5 1:5-5";
    QTest::newRow("a frame put back ahead") << QVector<qint64>{1, 7, 1, 8, 1, 3} << "1:7-8 1:3-3";
}

void TestFrameBatch::runs()
{
    QFETCH(QVector<qint64>, frames);
    QFETCH(QString, expected);
    QVector<FrameQueue::Pending> list;
    for (int i = 0; i + 1 < frames.size(); i += 2)
        list << pending(frames.at(i), frames.at(i + 1));
    QStringList text;
    for (const FrameBatchWriter::Run &run : FrameBatchWriter::runs(list))
        text << QStringLiteral("%1:%2-%3").arg(run.session).arg(run.first).arg(run.last);
    QCOMPARE(text.join(QLatin1Char(' ')), expected);
}

void TestFrameBatch::countsFramesAndRowsOnce()
{
    FrameQueue::Batch first;
    first.frames << pending(1, 1, 0, true, 100) << pending(1, 2, 0, false, 300)
                 << pending(1, 3, 7, false, 200);
    QSqlError error;
    QVERIFY2(FrameBatchWriter::write(m_db, first, &error), qPrintable(error.text()));
    QCOMPARE(counts(1, 0), QString("2 1 300"));
    QCOMPARE(counts(1, 7), QString("1 0 200"));

    // Frame 2 became a row after it was written; marked twice, it counts once. A mark of
    // a frame the store does not hold changes nothing.
    FrameQueue::Batch second;
    second.marks << qMakePair(qint64(1), qint64(2)) << qMakePair(qint64(1), qint64(2))
                 << qMakePair(qint64(2), qint64(9));
    QVERIFY2(FrameBatchWriter::write(m_db, second, &error), qPrintable(error.text()));
    QCOMPARE(rowFlag(1, 2), qint64(1));
    QCOMPARE(counts(1, 0), QString("2 2 300"));
    QCOMPARE(counts(2, 0), QString());
}

void TestFrameBatch::failedBatchLeavesNothing()
{
    FrameQueue::Batch written;
    written.frames << pending(1, 1);
    QSqlError error;
    QVERIFY(FrameBatchWriter::write(m_db, written, &error));

    // Its last frame repeats a seq the store holds: the frames before it and their
    // counts must go with it, or the retry would count them twice.
    FrameQueue::Batch failing;
    failing.frames << pending(2, 1) << pending(1, 2) << pending(1, 1);
    failing.marks << qMakePair(qint64(1), qint64(1));
    QVERIFY(!FrameBatchWriter::write(m_db, failing, &error));
    QVERIFY(error.isValid());
    QCOMPARE(rowFlag(2, 1), qint64(-1));
    QCOMPARE(rowFlag(1, 2), qint64(-1));
    QCOMPARE(rowFlag(1, 1), qint64(0));
    QCOMPARE(counts(1, 0), QString("1 0 0"));
    QCOMPARE(counts(2, 0), QString());

    // The connection is usable again: the next batch goes in.
    FrameQueue::Batch next;
    next.frames << pending(1, 2);
    QVERIFY2(FrameBatchWriter::write(m_db, next, &error), qPrintable(error.text()));
    QCOMPARE(counts(1, 0), QString("2 0 0"));
}

QTEST_GUILESS_MAIN(TestFrameBatch)
#include "tst_frame_batch.moc"
