#include "PointBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The whole milliseconds whose count / 1000 is key, bit for bit.
bool wholeMilliseconds(double key, qint64 &ms)
{
    // Beyond this a millisecond count is no longer exact in a double.
    if (!(std::fabs(key) < 4.0e12))
        return false;
    ms = std::llround(key * 1000.0);
    const double back = double(ms) / 1000.0;
    return std::memcmp(&back, &key, sizeof key) == 0;
}

// Twice the palette: a probe finds a free place within a step or two.
constexpr int LookupBits = 13;
static_assert((1 << LookupBits) >= 2 * PointBlocks::PaletteSize, "the lookup table must stay half empty");

// A block's arrays are filled a point at a time, and on a virtual machine a fault for each
// of their pages costs more than the points written to it: they are mapped this many slots
// at a time, in one call, as the points reach them.
constexpr qint64 MapSlots = 8192;

// Maps the whole pages of elements [from, to) of array in one call.
template<typename T>
void mapAhead(T *array, qint64 from, qint64 to)
{
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(array + from) + page - 1) & ~(page - 1);
    const uintptr_t end = uintptr_t(array + to) & ~(page - 1);
    // Only a hint: a kernel without it faults the pages in as before.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
}

qint64 mapEnd(qint64 slot)
{
    return std::min(PointBlocks::BlockSize, (slot / MapSlots + 1) * MapSlots);
}

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

} // namespace

PointBlocks::PointBlocks() = default;
PointBlocks::~PointBlocks() = default;

void PointBlocks::append(double key, double value)
{
    const qint64 slot = m_size & (BlockSize - 1);
    if (slot == 0 && size_t(m_size >> BlockBits) == m_blocks.size()) {
        // Default-initialised on purpose: zeroing would commit the whole block at once.
        m_blocks.emplace_back(new Block);
        m_lookup.assign(size_t(1) << LookupBits, 0);
    }
    Block &block = *m_blocks[size_t(m_size >> BlockBits)];
    if (slot % MapSlots == 0)
        mapArrays(block, slot);
    if (!block.keys) {
        qint64 ms = 0;
        bool compact = wholeMilliseconds(key, ms);
        if (compact && slot == 0)
            block.baseMs = ms;
        const qint64 offset = ms - block.baseMs;
        compact = compact && offset >= std::numeric_limits<qint32>::min()
            && offset <= std::numeric_limits<qint32>::max();
        if (compact)
            block.ms[slot] = qint32(offset);
        else
            widenKeys(block, slot);
    }
    if (block.keys)
        block.keys[slot] = key;
    if (!block.values && !pick(block, slot, value))
        widenValues(block, slot);
    if (block.values)
        block.values[slot] = value;
    ++m_size;
    if (slot == BlockSize - 1 && !m_lookup.empty()) {
        // Full: no more values to find.
        std::vector<quint16>().swap(m_lookup);
        block.palette.shrink_to_fit();
    }
}

bool PointBlocks::pick(Block &block, qint64 slot, double value)
{
    const quint64 bits = bitsOf(value);
    constexpr size_t Mask = (size_t(1) << LookupBits) - 1;
    size_t at = size_t((bits * 0x9E3779B97F4A7C15ULL) >> (64 - LookupBits));
    for (;; at = (at + 1) & Mask) {
        const quint16 entry = m_lookup[at];
        if (entry == 0)
            break;
        if (bitsOf(block.palette[entry - 1u]) == bits) {
            block.pick[slot] = quint16(entry - 1u);
            return true;
        }
    }
    if (block.palette.size() >= size_t(PaletteSize))
        return false;
    block.palette.push_back(value);
    m_lookup[at] = quint16(block.palette.size());
    block.pick[slot] = quint16(block.palette.size() - 1);
    return true;
}

void PointBlocks::mapArrays(Block &block, qint64 slot)
{
    const qint64 end = mapEnd(slot);
    if (block.keys)
        mapAhead(block.keys.get(), slot, end);
    else
        mapAhead(block.ms, slot, end);
    if (block.values)
        mapAhead(block.values.get(), slot, end);
    else
        mapAhead(block.pick, slot, end);
}

void PointBlocks::widenKeys(Block &block, qint64 count)
{
    block.keys.reset(new double[size_t(BlockSize)]);
    mapAhead(block.keys.get(), 0, mapEnd(count));
    for (qint64 i = 0; i < count; ++i)
        block.keys[i] = double(block.baseMs + block.ms[i]) / 1000.0;
}

void PointBlocks::widenValues(Block &block, qint64 count)
{
    block.values.reset(new double[size_t(BlockSize)]);
    mapAhead(block.values.get(), 0, mapEnd(count));
    for (qint64 i = 0; i < count; ++i)
        block.values[i] = block.palette[block.pick[i]];
    std::vector<double>().swap(block.palette);
    // This block keeps no more palette.
    std::vector<quint16>().swap(m_lookup);
}

void PointBlocks::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    std::vector<quint16>().swap(m_lookup);
    m_size = 0;
}

qint64 PointBlocks::lowerBound(qint64 begin, qint64 end, double key) const
{
    while (begin < end) {
        const qint64 middle = begin + (end - begin) / 2;
        if (this->key(middle) < key)
            begin = middle + 1;
        else
            end = middle;
    }
    return begin;
}

qint64 PointBlocks::upperBound(qint64 begin, qint64 end, double key) const
{
    while (begin < end) {
        const qint64 middle = begin + (end - begin) / 2;
        if (!(key < this->key(middle)))
            begin = middle + 1;
        else
            end = middle;
    }
    return begin;
}

qint64 PointBlocks::lowerBoundNear(qint64 begin, qint64 end, qint64 guess, double key) const
{
    guess = qBound(begin, guess, end);
    qint64 step = 1;
    if (guess < end && this->key(guess) < key) {
        // Everything before low is below key.
        qint64 low = guess + 1;
        for (;;) {
            const qint64 probe = low + step - 1;
            if (probe >= end)
                return lowerBound(low, end, key);
            if (!(this->key(probe) < key))
                return lowerBound(low, probe, key);
            low = probe + 1;
            step *= 2;
        }
    }
    // The answer is at high or before it.
    qint64 high = guess;
    for (;;) {
        const qint64 probe = high - step;
        if (probe < begin)
            return lowerBound(begin, high, key);
        if (this->key(probe) < key)
            return lowerBound(probe + 1, high, key);
        high = probe;
        step *= 2;
    }
}

void PointBlocks::scan(qint64 begin, qint64 end, ValueSpan &span) const
{
    while (begin < end) {
        const Block &block = *m_blocks[size_t(begin >> BlockBits)];
        const qint64 first = begin & (BlockSize - 1);
        const qint64 last = std::min(BlockSize, first + (end - begin));
        if (block.values) {
            for (qint64 i = first; i < last; ++i)
                span.add(block.values[i]);
        } else {
            for (qint64 i = first; i < last; ++i)
                span.add(block.palette[block.pick[i]]);
        }
        begin += last - first;
    }
}

std::size_t PointBlocks::memoryBytes() const
{
    std::size_t bytes = m_blocks.size() * sizeof(Block) + m_blocks.capacity() * sizeof(m_blocks[0]);
    for (const auto &block : m_blocks) {
        bytes += block->palette.capacity() * sizeof(double);
        if (block->keys)
            bytes += size_t(BlockSize) * sizeof(double);
        if (block->values)
            bytes += size_t(BlockSize) * sizeof(double);
    }
    return bytes + m_lookup.capacity() * sizeof(quint16);
}
