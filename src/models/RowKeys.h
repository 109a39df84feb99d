#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

// One 64-bit key per table row, by row. Rows nearly always arrive with keys that step by
// the same amount (a session's frames one after another, or every fifth frame when the
// modes take turns), so the rows are kept in chunks of ChunkRows, each as runs of keys in
// arithmetic progression: a long table costs a few bytes per chunk, not eight per row. A
// chunk whose keys follow no pattern keeps them one by one, as a plain array would.
class RowKeys
{
public:
    static constexpr int ChunkBits = 12;
    static constexpr qint64 ChunkRows = qint64(1) << ChunkBits;

    RowKeys();
    ~RowKeys();
    RowKeys(const RowKeys &) = delete;
    RowKeys &operator=(const RowKeys &) = delete;

    void append(quint64 key);
    // row must be in [0, size()).
    quint64 at(qint64 row) const;
    // Changes one row's key; its chunk then keeps its keys one by one until squeeze().
    void set(qint64 row, quint64 key);
    // Packs again the chunks set() spread out, where runs are smaller.
    void squeeze();
    void clear();

    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Heap bytes held.
    std::size_t memoryBytes() const;

private:
    // Rows [begin, next run's begin) of a chunk hold first, first + step, first + 2 step...
    struct Run
    {
        quint64 first;
        qint32 step;
        quint32 begin;
    };
    struct Chunk
    {
        std::vector<Run> runs;
        std::unique_ptr<quint64[]> plain; // set: the keys one by one, runs unused
    };

    // Adds key at row (the chunk's next) to runs; false when runs would outgrow a plain chunk.
    static bool extend(std::vector<Run> &runs, quint32 row, quint64 key);
    static quint64 runKey(const std::vector<Run> &runs, quint32 row);
    qint64 rowsIn(std::size_t chunk) const;
    void spread(std::size_t chunk);

    std::vector<Chunk> m_chunks;
    qint64 m_size = 0;
};
