/*
 * Keeps one 64-bit key per row in chunks of 4096 rows, each packed as runs of evenly stepping keys
 * or, when the runs grow too many, held as a plain array. append offers a key to extend and, if
 * that refuses, has spread write the chunk out first. Reads pick the chunk from the row's high
 * bits, then use the array or runKey. Changing a key spreads its chunk, and squeeze later rebuilds
 * the runs where they fit.
 */
#include "RowKeys.h"

#include <algorithm>
#include <limits>

namespace {

// More runs than this in a chunk (their vector may have twice the room) cost as much as
// the plain keys.
constexpr std::size_t MaxRuns = std::size_t(RowKeys::ChunkRows / 4);

} // namespace

RowKeys::RowKeys() = default;
RowKeys::~RowKeys() = default;

bool RowKeys::extend(std::vector<Run> &runs, quint32 row, quint64 key)
{
    if (!runs.empty()) {
        Run &last = runs.back();
        const quint32 length = row - last.begin;
        // Unsigned: the steps wrap the same way both ways.
        const quint64 difference = key - last.first;
        // A lone key takes its step from the next one: 10 then 15 gives step 5, and the row after
        // must then hold 10 + 5 * 2 = 20.
        if (length == 1) {
            const qint64 step = qint64(difference);
            if (step >= std::numeric_limits<qint32>::min() && step <= std::numeric_limits<qint32>::max()) {
                last.step = qint32(step);
                return true;
            }
        } else if (difference == quint64(qint64(last.step)) * length) {
            return true;
        }
    }
    // Refusing leaves runs untouched, so spread can still read every earlier key from them.
    if (runs.size() >= MaxRuns)
        return false;
    runs.push_back(Run{key, 0, row});
    return true;
}

quint64 RowKeys::runKey(const std::vector<Run> &runs, quint32 row)
{
    auto run = std::upper_bound(runs.cbegin(), runs.cend(), row,
                                [](quint32 r, const Run &candidate) { return r < candidate.begin; });
    --run; // the first run begins at row 0
    return run->first + quint64(qint64(run->step)) * (row - run->begin);
}

qint64 RowKeys::rowsIn(std::size_t chunk) const
{
    // Only the last chunk can be short: with 5000 rows, chunk 1 holds 5000 - 4096 = 904.
    return std::min(ChunkRows, m_size - qint64(chunk) * ChunkRows);
}

void RowKeys::append(quint64 key)
{
    const quint32 row = quint32(m_size & (ChunkRows - 1));
    if (row == 0)
        m_chunks.emplace_back();
    Chunk &chunk = m_chunks.back();
    // m_size does not count the new row yet, so spread copies just the earlier ones.
    if (!chunk.plain && !extend(chunk.runs, row, key))
        spread(m_chunks.size() - 1);
    if (chunk.plain)
        chunk.plain[row] = key;
    ++m_size;
}

quint64 RowKeys::at(qint64 row) const
{
    const Chunk &chunk = m_chunks[std::size_t(row >> ChunkBits)];
    const quint32 inChunk = quint32(row & (ChunkRows - 1));
    return chunk.plain ? chunk.plain[inChunk] : runKey(chunk.runs, inChunk);
}

void RowKeys::set(qint64 row, quint64 key)
{
    // Writing the same key again leaves a packed chunk packed.
    if (at(row) == key)
        return;
    const std::size_t index = std::size_t(row >> ChunkBits);
    if (!m_chunks[index].plain)
        spread(index);
    m_chunks[index].plain[row & (ChunkRows - 1)] = key;
}

void RowKeys::spread(std::size_t index)
{
    Chunk &chunk = m_chunks[index];
    // Default-initialised: only the rows held are written, the rest of the chunk's pages
    // stay untouched until rows arrive.
    chunk.plain.reset(new quint64[std::size_t(ChunkRows)]);
    const qint64 rows = rowsIn(index);
    for (qint64 row = 0; row < rows; ++row)
        chunk.plain[row] = runKey(chunk.runs, quint32(row));
    // Freed only now, because the loop above reads the keys from the runs.
    std::vector<Run>().swap(chunk.runs);
}

void RowKeys::squeeze()
{
    for (std::size_t index = 0; index < m_chunks.size(); ++index) {
        Chunk &chunk = m_chunks[index];
        if (!chunk.plain)
            continue;
        std::vector<Run> runs;
        const qint64 rows = rowsIn(index);
        bool packed = true;
        for (qint64 row = 0; row < rows && packed; ++row)
            packed = extend(runs, quint32(row), chunk.plain[row]);
        if (packed) {
            runs.shrink_to_fit();
            chunk.runs = std::move(runs);
            chunk.plain.reset();
        }
    }
}

void RowKeys::clear()
{
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
    std::vector<Chunk>().swap(m_chunks);
    m_size = 0;
}

std::size_t RowKeys::memoryBytes() const
{
    std::size_t bytes = m_chunks.capacity() * sizeof(Chunk);
    for (const Chunk &chunk : m_chunks)
        bytes += chunk.runs.capacity() * sizeof(Run) + (chunk.plain ? std::size_t(ChunkRows) * sizeof(quint64) : 0);
    return bytes;
}
