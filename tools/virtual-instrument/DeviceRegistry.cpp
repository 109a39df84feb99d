/*
 * Holds the state of the virtual instruments: the scenario each plays, whether its cable is in,
 * and counters of its use. Opening one through acquire() hands out a player and a generation
 * number, and the handle gives that number back to unplug() and release(), so a handle of a pulled
 * device cannot mark its successor closed. One mutex guards this state. Methods ending in Locked
 * expect it held, and since it is not recursive, code that holds it must not call a method that
 * locks.
 */
#include "DeviceRegistry.h"

#include <QtGlobal>

namespace VirtualInstrument {

namespace {
const char demoPath[] = ":/virtual-instrument/scenarios/demo.scn";
constexpr int maxKeptWrites = 10000;
} // namespace

DeviceRegistry &DeviceRegistry::instance()
{
    static DeviceRegistry registry;
    return registry;
}

DeviceRegistry::DeviceRegistry() = default;

// Counts from 1 in the name: index 0 gives "virtual-instrument-1".
QByteArray DeviceRegistry::pathOf(int index)
{
    return QByteArray("virtual-instrument-") + QByteArray::number(index + 1);
}

QByteArray DeviceRegistry::otherPath()
{
    return QByteArrayLiteral("virtual-keyboard");
}

// An empty stored path stands for the default name. The index is not checked here, so callers
// check it first.
QByteArray DeviceRegistry::pathLocked(int index) const
{
    const QByteArray &path = m_plugs[size_t(index)].path;
    return path.isEmpty() ? pathOf(index) : path;
}

QByteArray DeviceRegistry::currentPath(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= maxInstruments)
        return pathOf(index);
    return pathLocked(index);
}

void DeviceRegistry::setPath(int index, const QByteArray &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= 0 && index < maxInstruments)
        m_plugs[size_t(index)].path = path;
}

// Builds the list afresh at each call. Three instruments give instrument 1, the keyboard, then 2
// and 3; none gives the keyboard alone.
std::vector<DeviceEntry> DeviceRegistry::devices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int count = m_count;
    const Clock::time_point now = Clock::now();
    DeviceEntry other;
    other.path = otherPath();
    other.vendorId = otherVendorId;
    other.productId = otherProductId;
    other.releaseNumber = 0x0100;
    other.usagePage = 0x01;
    other.usage = 0x06;
    other.manufacturer = L"Virtual devices";
    other.product = L"Virtual keyboard";
    other.serialNumber = L"KB-0001";

    // The unrelated device sits between the instruments, so a filter that only skips
    // the head of the list is caught.
    std::vector<DeviceEntry> list;
    for (int i = 0; i < count; ++i) {
        const Plug &plug = m_plugs[size_t(i)];
        // Left out while the cable is out. If that is the first instrument, the keyboard still
        // takes its place in the list, once.
        if (plug.goneForGood || now < plug.backAt) {
            if (i == 0)
                list.push_back(other);
            continue;
        }
        DeviceEntry entry;
        entry.path = pathLocked(i);
        entry.vendorId = instrumentVendorId;
        entry.productId = instrumentProductId;
        entry.releaseNumber = 0x0100;
        entry.usagePage = 0xFF00;
        entry.usage = 0x01;
        entry.manufacturer = L"Orvanta";
        entry.product = L"Orvanta insulation tester (virtual)";
        // May load the demo scenario on first use, which changes m_default; the lock is held for
        // that too.
        const std::shared_ptr<const Scenario> scenario = scenarioLocked(i);
        if (scenario && scenario->hasSerial()) {
            entry.serialNumber = scenario->serial().toStdWString();
        } else {
            wchar_t serial[16];
            // The first instrument without a serial of its own becomes VI-0001.
            swprintf(serial, 16, L"VI-%04d", i + 1);
            entry.serialNumber = serial;
        }
        entry.instrument = i;
        list.push_back(entry);
        if (i == 0)
            list.push_back(other);
    }
    if (count == 0)
        list.push_back(other);
    return list;
}

bool DeviceRegistry::find(const QByteArray &path, DeviceEntry *entry)
{
    // devices() takes the lock itself, so this method must not hold it. An unplugged instrument is
    // not in the list and so is not found, and entry is then left untouched.
    for (const DeviceEntry &candidate : devices()) {
        if (candidate.path == path) {
            *entry = candidate;
            return true;
        }
    }
    return false;
}

void DeviceRegistry::setScenario(int index, std::shared_ptr<const Scenario> scenario)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A negative index sets the scenario for every instrument and drops the individual ones. A
    // player already running is not touched; the new scenario counts from the next acquire().
    if (index < 0) {
        m_default = std::move(scenario);
        m_scenarios.fill(nullptr);
        for (int i = 0; i < maxInstruments; ++i)
            replugLocked(i);
    } else if (index < maxInstruments) {
        m_scenarios[size_t(index)] = std::move(scenario);
        replugLocked(index);
    }
}

// A new scenario starts with the cable in.
void DeviceRegistry::replugLocked(int index)
{
    Plug &plug = m_plugs[size_t(index)];
    plug.backAt = Clock::time_point{};
    plug.goneForGood = false;
    // A kept player would go on with the old scenario at the next open.
    plug.resume.reset();
}

void DeviceRegistry::setInstrumentCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clamped, so -1 gives 0. The loop covers the instruments beyond the count as well, so that a
    // later, higher count finds them plugged in under their default names.
    m_count = qBound(0, count, maxInstruments);
    for (int i = 0; i < maxInstruments; ++i) {
        replugLocked(i);
        m_plugs[size_t(i)].path.clear();
    }
}

int DeviceRegistry::instrumentCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

// An instrument's own scenario comes first, then the default, then the demo. The demo is kept even
// if it fails to load, so the warning comes once and not at every call.
std::shared_ptr<const Scenario> DeviceRegistry::scenarioLocked(int index)
{
    if (m_scenarios[size_t(index)])
        return m_scenarios[size_t(index)];
    if (!m_default) {
        auto demo = std::make_shared<Scenario>();
        QString error;
        if (!Scenario::load(QString::fromLatin1(demoPath), demo.get(), &error))
            qWarning("virtual instrument: %s", qPrintable(error));
        m_default = demo;
    }
    return m_default;
}

// Returns null for a bad index or an instrument already open, leaving generation unset. After a
// replug the kept player goes on where it can; if there is none or resume() refuses, a new one
// starts the scenario.
std::shared_ptr<ScenarioPlayer> DeviceRegistry::acquire(int index, int *generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= maxInstruments)
        return nullptr;
    InstrumentStats &s = m_stats[size_t(index)];
    if (s.open)
        return nullptr;
    Plug &plug = m_plugs[size_t(index)];
    std::shared_ptr<ScenarioPlayer> player = std::move(plug.resume);
    plug.resume.reset();
    if (!player || !player->resume())
        player = std::make_shared<ScenarioPlayer>(scenarioLocked(index));
    s.open = true;
    // The outcome belongs to one opening and starts afresh, while opens, reads and the other
    // counters run on until resetStats().
    s.finished = false;
    s.failure.clear();
    ++s.opens;
    *generation = ++plug.generation;
    return player;
}

void DeviceRegistry::release(int index, int generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= maxInstruments)
        return;
    // Counted for an outdated handle too, so that closes can match opens.
    ++m_stats[size_t(index)].closes;
    // The handle of a pulled device no longer stands for the instrument, which may be
    // open again under a new handle by now.
    if (generation == m_plugs[size_t(index)].generation)
        m_stats[size_t(index)].open = false;
}

void DeviceRegistry::unplug(int index, int generation, Clock::time_point at, qint64 replugMs,
                            const QByteArray &newPath, std::shared_ptr<ScenarioPlayer> player)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= maxInstruments || generation != m_plugs[size_t(index)].generation)
        return;
    Plug &plug = m_plugs[size_t(index)];
    // Makes the current handle outdated. Opened as generation 1, pulled to 2 and opened again as
    // 3, the instrument stays open when the first handle is released with its 1.
    ++plug.generation;
    m_stats[size_t(index)].open = false;
    ++m_stats[size_t(index)].unplugs;
    if (replugMs < 0) {
        plug.goneForGood = true;
        plug.resume.reset();
        return;
    }
    // Counted from the moment given by the caller, not from this call, so a late call does not
    // lengthen the absence.
    plug.backAt = at + std::chrono::milliseconds(replugMs);
    plug.resume = std::move(player);
    if (!newPath.isEmpty())
        plug.path = newPath;
}

void DeviceRegistry::noteRead(int index, int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= maxInstruments)
        return;
    InstrumentStats &s = m_stats[size_t(index)];
    ++s.reads;
    // A result of 0 is a read that brought nothing and counts neither as a report nor as an error.
    if (result > 0)
        ++s.reports;
    else if (result < 0)
        ++s.errors;
}

// An empty failure means the scenario played to its end; otherwise finished stays as it was and
// the text is kept for stats().
void DeviceRegistry::noteFinished(int index, const QString &failure)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= maxInstruments)
        return;
    InstrumentStats &s = m_stats[size_t(index)];
    if (failure.isEmpty()) {
        s.finished = true;
        return;
    }
    // Said once, where someone running the program will see it.
    if (s.failure.isEmpty())
        qWarning("virtual instrument %d: %s", index + 1, qPrintable(failure));
    s.failure = failure;
}

void DeviceRegistry::noteWrite(int index, const QByteArray &report)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= maxInstruments)
        return;
    QList<QByteArray> &writes = m_stats[size_t(index)].writes;
    writes.append(report);
    // Drops the oldest writes, so a long run keeps the latest 10000 per instrument and memory
    // stays bounded.
    while (writes.size() > maxKeptWrites)
        writes.removeFirst();
}

// Returns a copy made under the lock, so the caller can read it while the instrument goes on. An
// index out of range gives empty counters.
InstrumentStats DeviceRegistry::stats(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= maxInstruments)
        return InstrumentStats();
    return m_stats[size_t(index)];
}

void DeviceRegistry::resetStats()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (InstrumentStats &s : m_stats) {
        // acquire() relies on this flag to refuse a second opening, so clearing it would let two
        // handles share one instrument.
        const bool open = s.open;
        s = InstrumentStats();
        s.open = open; // an open device stays open
    }
}

} // namespace VirtualInstrument
