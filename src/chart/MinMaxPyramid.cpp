#include "MinMaxPyramid.h"

#include "PointBlocks.h"

namespace {

constexpr qint64 Leaf = qint64(1) << MinMaxPyramid::LeafBits;
constexpr qint64 Fanout = qint64(1) << MinMaxPyramid::FanoutBits;

} // namespace

void MinMaxPyramid::append(double value)
{
    const qint64 index = m_count++;
    m_total.add(value);
    if (m_levels.empty())
        m_levels.emplace_back();
    std::deque<ValueSpan> &leaves = m_levels.front();
    if ((index & (Leaf - 1)) == 0)
        leaves.emplace_back();
    leaves.back().add(value);
    if ((index & (Leaf - 1)) == Leaf - 1)
        promote(0, index >> LeafBits);
}

void MinMaxPyramid::promote(std::size_t level, qint64 index)
{
    // Each entry is folded upwards once, when it completes: appending stays O(1) amortised.
    for (;;) {
        if (level + 1 == m_levels.size())
            m_levels.emplace_back();
        std::deque<ValueSpan> &parents = m_levels[level + 1];
        if ((index & (Fanout - 1)) == 0)
            parents.emplace_back();
        parents.back().merge(m_levels[level][size_t(index)]);
        if ((index & (Fanout - 1)) != Fanout - 1)
            return;
        ++level;
        index >>= FanoutBits;
    }
}

void MinMaxPyramid::clear()
{
    m_levels.clear();
    m_levels.shrink_to_fit();
    m_total = ValueSpan();
    m_count = 0;
}

ValueSpan MinMaxPyramid::span(qint64 begin, qint64 end, const PointBlocks &points) const
{
    ValueSpan span;
    begin = qMax<qint64>(begin, 0);
    end = qMin(end, m_count);
    if (begin >= end)
        return span;

    // Whole leaves inside the stretch; the ragged ends are read point by point.
    qint64 first = (begin + Leaf - 1) >> LeafBits;
    qint64 last = end >> LeafBits;
    if (first >= last) {
        points.scan(begin, end, span);
        return span;
    }
    points.scan(begin, first << LeafBits, span);
    points.scan(last << LeafBits, end, span);

    // At each level take the ragged entries and climb with the aligned middle. Every entry
    // in [first, last) is complete, and so is every parent made only of such entries.
    for (std::size_t level = 0;; ++level) {
        const std::deque<ValueSpan> &entries = m_levels[level];
        const qint64 up = (first + Fanout - 1) >> FanoutBits;
        const qint64 down = last >> FanoutBits;
        if (level + 1 >= m_levels.size() || up >= down) {
            for (qint64 i = first; i < last; ++i)
                span.merge(entries[size_t(i)]);
            return span;
        }
        for (qint64 i = first; i < (up << FanoutBits); ++i)
            span.merge(entries[size_t(i)]);
        for (qint64 i = down << FanoutBits; i < last; ++i)
            span.merge(entries[size_t(i)]);
        first = up;
        last = down;
    }
}

std::size_t MinMaxPyramid::memoryBytes() const
{
    // The deques' own bookkeeping is left out: a few percent of their entries.
    std::size_t bytes = m_levels.capacity() * sizeof(std::deque<ValueSpan>);
    for (const std::deque<ValueSpan> &level : m_levels)
        bytes += level.size() * sizeof(ValueSpan);
    return bytes;
}
