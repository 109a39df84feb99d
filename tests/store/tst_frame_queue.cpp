#include "FrameQueue.h"

#include <QTest>

// The frames waiting for the store's thread: row marks, a failed batch put back, the
// bound for a store that cannot write.
class TestFrameQueue : public QObject
{
    Q_OBJECT
private slots:
    void markRow_data();
    void markRow();
    void failedBatchGoesBackAhead();
    void boundDropsOldestCounted_data();
    void boundDropsOldestCounted();
    void removedSessionLeavesOthers();
};

namespace {

StoredFrame frame(qint64 seq)
{
    StoredFrame f;
    f.seq = seq;
    return f;
}

QList<qint64> seqs(const QVector<FrameQueue::Pending> &frames)
{
    QList<qint64> list;
    for (const FrameQueue::Pending &p : frames)
        list << p.frame.seq;
    return list;
}

} // namespace

void TestFrameQueue::markRow_data()
{
    QTest::addColumn<bool>("takenFirst");
    QTest::addColumn<qint64>("session");
    QTest::addColumn<qint64>("seq");
    QTest::addColumn<qint64>("flagged");
    QTest::addColumn<bool>("marked");

    // Session 1 has frames 1..3 waiting, session 2 frame 1.
    QTest::newRow("the frame just queued") << false << qint64(1) << qint64(3) << qint64(3) << false;
    QTest::newRow("an earlier frame still waiting")
        << false << qint64(1) << qint64(1) << qint64(1) << false;
    QTest::newRow("same seq, other session")
        << false << qint64(2) << qint64(1) << qint64(1) << false;
    QTest::newRow("a frame already taken") << true << qint64(1) << qint64(2) << qint64(-1) << true;
    QTest::newRow("a seq not queued") << false << qint64(1) << qint64(9) << qint64(-1) << true;
}

void TestFrameQueue::markRow()
{
    QFETCH(bool, takenFirst);
    QFETCH(qint64, session);
    QFETCH(qint64, seq);
    QFETCH(qint64, flagged);
    QFETCH(bool, marked);

    FrameQueue queue;
    for (qint64 s = 1; s <= 3; ++s)
        queue.enqueue(1, frame(s));
    queue.enqueue(2, frame(1));
    if (takenFirst)
        queue.take();
    queue.markRow(session, seq);

    const FrameQueue::Batch batch = queue.take();
    for (const FrameQueue::Pending &p : batch.frames)
        QCOMPARE(p.frame.row, p.session == session && p.frame.seq == flagged);
    QCOMPARE(batch.marks.contains(qMakePair(session, seq)), marked);
    QCOMPARE(batch.marks.size(), marked ? 1 : 0);
}

void TestFrameQueue::failedBatchGoesBackAhead()
{
    FrameQueue queue;
    queue.enqueue(1, frame(1));
    queue.enqueue(1, frame(2));
    queue.markRow(1, 0);
    FrameQueue::Batch failed = queue.take();
    QVERIFY(queue.take().isEmpty());

    // Arrived while the batch was being written.
    queue.enqueue(1, frame(3));
    queue.markRow(1, 1);
    queue.putBack(std::move(failed));

    const FrameQueue::Batch retry = queue.take();
    QCOMPARE(seqs(retry.frames), (QList<qint64>{1, 2, 3}));
    QCOMPARE(retry.marks, (QVector<FrameQueue::RowMark>{{1, 0}, {1, 1}}));
    QCOMPARE(queue.dropped(), qint64(0));
}

void TestFrameQueue::boundDropsOldestCounted_data()
{
    QTest::addColumn<bool>("viaPutBack");
    QTest::addColumn<qint64>("dropped");

    // A full queue gives up a tenth at once, so a stuck store is not trimmed per frame.
    QTest::newRow("one frame past the bound") << false << qint64(FrameQueue::MaxQueued / 10);
    // A batch put back is trimmed to the bound exactly.
    QTest::newRow("a batch put back past the bound") << true << qint64(1);
}

void TestFrameQueue::boundDropsOldestCounted()
{
    QFETCH(bool, viaPutBack);
    QFETCH(qint64, dropped);

    // MaxQueued + 1 frames in all; with viaPutBack the first is taken and comes back last.
    FrameQueue queue;
    FrameQueue::Batch taken;
    for (qint64 s = 1; s <= FrameQueue::MaxQueued + 1; ++s) {
        queue.enqueue(1, frame(s));
        if (viaPutBack && s == 1)
            taken = queue.take();
    }
    if (viaPutBack)
        queue.putBack(std::move(taken));

    QCOMPARE(queue.dropped(), dropped);
    const FrameQueue::Batch batch = queue.take();
    QCOMPARE(batch.frames.size(), FrameQueue::MaxQueued + 1 - int(dropped));
    // The newest frames stay, in order.
    QCOMPARE(batch.frames.first().frame.seq, dropped + 1);
    QCOMPARE(batch.frames.last().frame.seq, qint64(FrameQueue::MaxQueued + 1));
}

void TestFrameQueue::removedSessionLeavesOthers()
{
    FrameQueue queue;
    queue.enqueue(1, frame(1));
    queue.enqueue(2, frame(1));
    queue.enqueue(1, frame(2));
    queue.enqueue(3, frame(1));
    queue.removeSession(1);
    QCOMPARE(queue.size(), qint64(2));
    const FrameQueue::Batch batch = queue.take();
    QCOMPARE(batch.frames.at(0).session, qint64(2));
    QCOMPARE(batch.frames.at(1).session, qint64(3));
}

QTEST_GUILESS_MAIN(TestFrameQueue)
#include "tst_frame_queue.moc"
