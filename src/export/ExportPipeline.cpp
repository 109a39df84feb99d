#include "ExportPipeline.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One chunk on its way: numbered once its rows are known, written once its text is.
struct Slot
{
    std::unique_ptr<ExportChunk> chunk;
    std::shared_ptr<Slot> previous; // until numbered: the count before this chunk is its end
    qint64 rows = 0;
    qint64 end = 0; // rows written up to and with this chunk
    bool numbered = false;
    bool done = false;
    bool failed = false;
    QByteArray text;
};

struct Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Slot>> waiting; // made, not yet taken by a worker
    bool noMore = false;
    bool stop = false;
};

void work(Shared &shared, int worker)
{
    for (;;) {
        std::shared_ptr<Slot> slot;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.stop || shared.noMore || !shared.waiting.empty(); });
            if (shared.stop || shared.waiting.empty())
                return;
            slot = std::move(shared.waiting.front());
            shared.waiting.pop_front();
        }
        const qint64 rows = slot->chunk->prepare(worker);
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            if (rows < 0) {
                slot->failed = true;
                slot->done = true;
                shared.stop = true;
                shared.changed.notify_all();
                return;
            }
            // The chunk before was taken earlier by another worker, which never waits for
            // a later one: this wait always ends.
            const std::shared_ptr<Slot> previous = std::move(slot->previous);
            shared.changed.wait(lock, [&] { return shared.stop || !previous || previous->numbered; });
            if (shared.stop)
                return;
            slot->rows = rows;
            slot->end = (previous ? previous->end : 0) + rows;
            slot->numbered = true;
            shared.changed.notify_all();
        }
        QByteArray text = slot->chunk->text(worker, slot->end - slot->rows + 1);
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            slot->text = std::move(text);
            slot->chunk.reset(); // its records go now, not when the text is written
            slot->done = true;
        }
        shared.changed.notify_all();
    }
}

} // namespace

ExportPipeline::ExportPipeline(int workers, int chunkRows, int chunksInFlight)
    : m_workers(workers > 0 ? workers : defaultWorkers()), m_chunkRows(qMax(1, chunkRows)),
      m_inFlight(chunksInFlight > 0 ? chunksInFlight : 2 * m_workers + 2)
{
}

int ExportPipeline::defaultWorkers()
{
    return qBound(1, QThread::idealThreadCount(), MaxWorkers);
}

ExportStatus::Outcome ExportPipeline::run(const NextChunk &next, const Write &write,
                                          ExportProgress &progress, qint64 *rows) const
{
    Shared shared;
    std::vector<std::thread> threads;
    threads.reserve(size_t(m_workers));
    for (int w = 0; w < m_workers; ++w)
        threads.emplace_back(work, std::ref(shared), w);
    // Whatever way run() ends, the workers are stopped and joined before the chunks go.
    const auto finish = [&](ExportStatus::Outcome outcome) {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            if (outcome != ExportStatus::Written)
                shared.stop = true;
            shared.noMore = true;
        }
        shared.changed.notify_all();
        for (std::thread &thread : threads)
            thread.join();
        return outcome;
    };

    std::deque<std::shared_ptr<Slot>> order; // made, not yet written
    std::shared_ptr<Slot> last;               // the newest made: the next one is numbered after it
    bool made = false;
    if (rows)
        *rows = 0;
    for (;;) {
        while (!made && int(order.size()) < m_inFlight) {
            std::unique_ptr<ExportChunk> chunk;
            if (!next(&chunk))
                return finish(ExportStatus::Failed);
            auto slot = chunk ? std::make_shared<Slot>() : nullptr;
            {
                std::lock_guard<std::mutex> lock(shared.mutex);
                if (slot) {
                    slot->chunk = std::move(chunk);
                    slot->previous = last;
                    shared.waiting.push_back(slot);
                } else {
                    shared.noMore = true;
                    made = true;
                }
            }
            shared.changed.notify_all();
            if (slot) {
                last = slot;
                order.push_back(std::move(slot));
            }
        }
        if (order.empty())
            return finish(ExportStatus::Written);
        const std::shared_ptr<Slot> front = std::move(order.front());
        order.pop_front();
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [&] { return front->done || shared.stop; });
            // A chunk that could not be read stops every worker.
            if (!front->done || front->failed)
                break;
        }
        const QByteArray text = std::move(front->text);
        front->text = QByteArray();
        if (!text.isEmpty() && !write(text))
            return finish(ExportStatus::Failed);
        if (rows)
            *rows = front->end;
        if (!progress.step(front->end))
            return finish(ExportStatus::Cancelled);
    }
    return finish(ExportStatus::Failed);
}
