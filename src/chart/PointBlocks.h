#pragma once

#include "ValueSpan.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

// Keys and values of a series in arrival order, in fixed blocks: appending never moves the
// points already held, so it costs the same at ten million points as at the first, and
// memory grows with the points (a new block's pages are touched only as it fills).
//
// The chart's keys are times in seconds made from whole milliseconds: a block keeps such a
// key as 4 bytes, milliseconds from the block's first, and gives back exactly the double it
// was given. A block that meets any other key keeps its keys as they came. Readings repeat
// (an instrument shows a few digits): a block keeps its distinct values once, each point
// a 2-byte pick of one, until it meets more than PaletteSize; then it keeps them as they
// came too.
class PointBlocks
{
public:
    static constexpr int BlockBits = 16;
    static constexpr qint64 BlockSize = qint64(1) << BlockBits;
    static constexpr int PaletteSize = 4096;

    PointBlocks();
    ~PointBlocks();
    PointBlocks(const PointBlocks &) = delete;
    PointBlocks &operator=(const PointBlocks &) = delete;

    void append(double key, double value);
    void clear();

    qint64 size() const { return m_size; }
    double key(qint64 index) const
    {
        const Block &block = *m_blocks[size_t(index >> BlockBits)];
        const qint64 slot = index & (BlockSize - 1);
        return block.keys ? block.keys[slot] : double(block.baseMs + block.ms[slot]) / 1000.0;
    }
    double value(qint64 index) const
    {
        const Block &block = *m_blocks[size_t(index >> BlockBits)];
        const qint64 slot = index & (BlockSize - 1);
        return block.values ? block.values[slot] : block.palette[block.pick[slot]];
    }

    // First index in [begin, end) whose key is not below key (upper: above key); the keys
    // of that stretch must be in ascending order. end when there is none.
    qint64 lowerBound(qint64 begin, qint64 end, double key) const;
    qint64 upperBound(qint64 begin, qint64 end, double key) const;
    // lowerBound, searching outwards from guess: a few steps when the answer is near it,
    // where a plain bisection of a long series misses the cache at every step.
    qint64 lowerBoundNear(qint64 begin, qint64 end, qint64 guess, double key) const;

    // Adds the values of [begin, end) to span.
    void scan(qint64 begin, qint64 end, ValueSpan &span) const;

    std::size_t memoryBytes() const;

private:
    struct Block
    {
        // Key i is (baseMs + ms[i]) / 1000 while keys is null.
        qint32 ms[BlockSize];
        // Value i is palette[pick[i]] while values is null.
        quint16 pick[BlockSize];
        qint64 baseMs = 0;
        std::vector<double> palette;
        std::unique_ptr<double[]> keys;
        std::unique_ptr<double[]> values;
    };

    // Maps the pages the next points from slot on will be written to.
    static void mapArrays(Block &block, qint64 slot);
    // The keys (values) so far of block as they came, from now on kept that way.
    static void widenKeys(Block &block, qint64 count);
    void widenValues(Block &block, qint64 count);
    // Picks value from the block's palette, adding it; false when the palette is full.
    bool pick(Block &block, qint64 slot, double value);

    std::vector<std::unique_ptr<Block>> m_blocks;
    // Where each value of the palette of the block being filled is, by its bits: an open
    // table of palette positions + 1 (0: free), dropped once the block is full.
    std::vector<quint16> m_lookup;
    qint64 m_size = 0;
};
