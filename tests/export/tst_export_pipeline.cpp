// The export pipeline: chunks worked on by several threads come out in order, numbered over
// the whole export, whatever order the workers finish them in; a stop or a failure ends it
// with no worker left running and no chunk left behind.

#include "ExportPipeline.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> liveChunks{0};

// Chunk n writes n % 4 rows (some none at all), each line its number over the export and its
// chunk. Chunks take turns at being slow so that later ones are done first.
class CountingChunk : public ExportChunk
{
public:
    CountingChunk(int n, int failAt) : m_n(n), m_failAt(failAt) { ++liveChunks; }
    ~CountingChunk() override { --liveChunks; }

    qint64 prepare(int worker) override
    {
        if (worker < 0 || worker >= ExportPipeline::MaxWorkers)
            return -1;
        if (m_n % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        return m_n == m_failAt ? -1 : m_n % 4;
    }
    QByteArray text(int, qint64 firstRow) override
    {
        if (m_n % 5 == 1)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        QByteArray out;
        for (int i = 0; i < m_n % 4; ++i)
            out += QByteArray::number(firstRow + i) + ' ' + QByteArray::number(m_n) + '\n';
        return out;
    }

private:
    const int m_n;
    const int m_failAt;
};

// What the chunks 0 .. chunks - 1 write one after the other.
QByteArray expected(int chunks)
{
    QByteArray out;
    qint64 row = 1;
    for (int n = 0; n < chunks; ++n) {
        for (int i = 0; i < n % 4; ++i)
            out += QByteArray::number(row++) + ' ' + QByteArray::number(n) + '\n';
    }
    return out;
}

ExportPipeline::NextChunk chunks(int *made, int count, int failAt = -1)
{
    return [made, count, failAt](std::unique_ptr<ExportChunk> *chunk) {
        if (*made < count)
            *chunk = std::make_unique<CountingChunk>((*made)++, failAt);
        return true;
    };
}

} // namespace

class TestExportPipeline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesInOrder_data();
    void writesInOrder();
    void stopsWithWorkersBusy_data();
    void stopsWithWorkersBusy();
};

void TestExportPipeline::writesInOrder_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<int>("count");

    QTest::newRow("nothing to write") << 3 << 0 << 0;
    QTest::newRow("one chunk of no rows") << 3 << 0 << 1;
    QTest::newRow("one worker") << 1 << 0 << 200;
    QTest::newRow("one chunk in flight") << 4 << 1 << 200;
    QTest::newRow("fewer chunks than workers") << 8 << 0 << 3;
    QTest::newRow("eight workers, many chunks") << 8 << 0 << 2000;
    QTest::newRow("more workers than chunks in flight") << 8 << 3 << 500;
}

void TestExportPipeline::writesInOrder()
{
    QFETCH(int, workers);
    QFETCH(int, inFlight);
    QFETCH(int, count);

    const ExportPipeline pipeline(workers, 1, inFlight);
    QCOMPARE(pipeline.workers(), workers);
    int made = 0;
    QByteArray written;
    QList<qint64> reports;
    ExportProgress progress([&](qint64 done, qint64) {
        reports << done;
        return true;
    }, 1);
    qint64 rows = -1;
    const ExportStatus::Outcome outcome = pipeline.run(
        chunks(&made, count), [&](const QByteArray &text) { written += text; return true; }, progress, &rows);
    QCOMPARE(int(outcome), int(ExportStatus::Written));
    QCOMPARE(written, expected(count));
    QCOMPARE(rows, qint64(written.count('\n')));
    // Progress goes up with the rows written, never back.
    QVERIFY(std::is_sorted(reports.cbegin(), reports.cend()));
    QVERIFY(reports.isEmpty() || reports.constLast() == rows);
    QCOMPARE(liveChunks.load(), 0);
}

void TestExportPipeline::stopsWithWorkersBusy_data()
{
    QTest::addColumn<int>("how"); // 0 cancelled, 1 a chunk unreadable, 2 no next chunk, 3 write fails
    QTest::addColumn<int>("outcome");

    QTest::newRow("cancelled halfway") << 0 << int(ExportStatus::Cancelled);
    QTest::newRow("a chunk that cannot be read") << 1 << int(ExportStatus::Failed);
    QTest::newRow("the rows gone") << 2 << int(ExportStatus::Failed);
    QTest::newRow("the disk full") << 3 << int(ExportStatus::Failed);
}

// Stopped in the middle: nothing after the stop is written, what was written is a prefix of
// the whole, and run() returns with every chunk gone (no worker still holding one).
void TestExportPipeline::stopsWithWorkersBusy()
{
    QFETCH(int, how);
    QFETCH(int, outcome);

    const int count = 3000;
    const int half = count / 2;
    const ExportPipeline pipeline(6, 1);
    int made = 0;
    const ExportPipeline::NextChunk next = chunks(&made, count, how == 1 ? half : -1);
    const ExportPipeline::NextChunk nextOrGone = [&](std::unique_ptr<ExportChunk> *chunk) {
        return (how == 2 && made == half) ? false : next(chunk);
    };
    QByteArray written;
    int writes = 0;
    bool writtenAfterStop = false;
    bool stopped = false;
    const auto write = [&](const QByteArray &text) {
        writtenAfterStop = writtenAfterStop || stopped;
        if (how == 3 && writes == half / 2)
            return false;
        ++writes;
        written += text;
        return true;
    };
    ExportProgress progress([&](qint64 done, qint64) {
        stopped = how == 0 && done >= expected(half).count('\n');
        return !stopped;
    }, 1);
    const ExportStatus::Outcome result = pipeline.run(nextOrGone, write, progress);
    QCOMPARE(int(result), outcome);
    QVERIFY(!writtenAfterStop);
    QVERIFY(written.size() < expected(count).size());
    QVERIFY(expected(count).startsWith(written));
    QVERIFY(written.size() >= expected(how == 3 ? half / 4 : half / 2).size());
    QCOMPARE(liveChunks.load(), 0);
}

QTEST_GUILESS_MAIN(TestExportPipeline)
#include "tst_export_pipeline.moc"
