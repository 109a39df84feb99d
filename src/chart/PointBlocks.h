#pragma once

#include "ValueSpan.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

// Keys and values of a series in arrival order, in fixed blocks: appending never moves the
// points already held, so it costs the same at ten million points as at the first, and
// memory grows with the points (a new block's pages are touched only as it fills).
class PointBlocks
{
public:
    static constexpr int BlockBits = 16;
    static constexpr qint64 BlockSize = qint64(1) << BlockBits;

    PointBlocks();
    ~PointBlocks();
    PointBlocks(const PointBlocks &) = delete;
    PointBlocks &operator=(const PointBlocks &) = delete;

    void append(double key, double value);
    void clear();

    qint64 size() const { return m_size; }
    double key(qint64 index) const
    {
        return m_blocks[size_t(index >> BlockBits)]->keys[index & (BlockSize - 1)];
    }
    double value(qint64 index) const
    {
        return m_blocks[size_t(index >> BlockBits)]->values[index & (BlockSize - 1)];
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
        double keys[BlockSize];
        double values[BlockSize];
    };

    std::vector<std::unique_ptr<Block>> m_blocks;
    qint64 m_size = 0;
};
