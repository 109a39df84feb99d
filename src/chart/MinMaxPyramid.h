#pragma once

#include "ValueSpan.h"

#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <vector>

class PointBlocks;

// A summary of a series' values at several levels, built as the points arrive: the lowest
// level holds the span of every 64 consecutive points, each level above the span of 16
// entries of the one below. The span of any stretch of points then costs a few dozen
// steps instead of a pass over the stretch. Indices are arrival indices.
class MinMaxPyramid
{
public:
    static constexpr int LeafBits = 6;
    static constexpr int FanoutBits = 4;

    // Takes the value of point number count().
    void append(double value);
    void clear();

    qint64 count() const { return m_count; }
    const ValueSpan &total() const { return m_total; }

    // The span of the points [begin, end); points holds their raw values for the ragged
    // ends that no summary entry covers.
    ValueSpan span(qint64 begin, qint64 end, const PointBlocks &points) const;

    std::size_t memoryBytes() const;

private:
    // Entry index of level is complete: fold it into its parent, and so on upwards.
    void promote(std::size_t level, qint64 index);

    // Level 0 first. An entry is used by span() only once all points below it arrived.
    // Deques, because a vector's doubling would copy megabytes in the middle of a reading.
    std::vector<std::deque<ValueSpan>> m_levels;
    ValueSpan m_total;
    qint64 m_count = 0;
};
