/*
 * Maps a point's arrival index to its table row by storing only the places where the difference
 * between the two changes. append passes such places to change, which lengthens the last run or
 * starts another. rowAt bisects the runs, which stand in ascending index order because append only
 * moves forward.
 */
#include "PointRows.h"

#include <algorithm>
#include <limits>

namespace {

bool fits(qint64 n)
{
    return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}

} // namespace

void PointRows::append(qint64 row)
{
    const qint64 offset = row - m_size;
    if (offset != m_offset)
        change(m_size, offset);
    m_offset = offset;
    ++m_size;
}

void PointRows::change(qint64 index, qint64 offset)
{
    if (!m_runs.empty()) {
        Run &last = m_runs.back();
        if (last.count == 1) {
            const qint64 indexStep = index - last.index;
            const qint64 offsetStep = offset - last.offset;
            if (fits(indexStep) && fits(offsetStep)) {
                last.indexStep = qint32(indexStep);
                last.offsetStep = qint32(offsetStep);
                last.count = 2;
                return;
            }
        } else if (index == last.index + qint64(last.indexStep) * last.count
                   && offset == last.offset + qint64(last.offsetStep) * last.count) {
            ++last.count;
            return;
        }
    }
    m_runs.push_back(Run{index, offset, 1, 0, 0});
}

void PointRows::clear()
{
    std::vector<Run>().swap(m_runs);
    m_size = 0;
    m_offset = 0;
}

qint64 PointRows::rowAt(qint64 index) const
{
    if (index < 0 || index >= m_size)
        return -1;
    auto run = std::upper_bound(m_runs.cbegin(), m_runs.cend(), index,
                                [](qint64 i, const Run &r) { return i < r.index; });
    if (run == m_runs.cbegin())
        return index;
    --run;
    // indexStep is still 0 while count is 1, so that case must not divide. Rows 0, 1, 3, 4, 6
    // leave a run at index 2 with offset 1, count 2 and steps 2 and 1; index 4 gives k = 1 and row
    // 4 + 1 + 1 = 6.
    const qint64 k = run->count == 1 ? 0 : std::min(run->count - 1, (index - run->index) / run->indexStep);
    return index + run->offset + qint64(run->offsetStep) * k;
}
