#pragma once

#include "Scenario.h"
#include "ScenarioPlayer.h"
#include "VirtualInstrument.h"

#include <QByteArray>
#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VirtualInstrument {

// One attached device as enumeration lists it.
struct DeviceEntry
{
    QByteArray path;
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    unsigned short releaseNumber = 0;
    unsigned short usagePage = 0;
    unsigned short usage = 0;
    std::wstring serialNumber;
    std::wstring manufacturer;
    std::wstring product;
    int instrument = -1; // index of the instrument, -1 for the unrelated device
};

// The attached devices, their scenarios and their statistics. Thread-safe: the hidapi
// functions run on the program's read and scheduler threads while a test sets things
// up on its own.
class DeviceRegistry
{
public:
    using Clock = std::chrono::steady_clock;

    static DeviceRegistry &instance();

    // What is attached now: an unplugged instrument is missing until it is plugged back in.
    std::vector<DeviceEntry> devices();
    bool find(const QByteArray &path, DeviceEntry *entry);

    void setScenario(int index, std::shared_ptr<const Scenario> scenario); // index -1: all
    // Attaches fresh instruments: every one plugged in, under its usual path.
    void setInstrumentCount(int count);
    int instrumentCount() const;
    void setPath(int index, const QByteArray &path); // empty: the usual one
    QByteArray currentPath(int index) const;

    // Marks an instrument open and hands out its player: a new one, or after a replug the
    // one that stopped at the unplug. Null when it is open already. *generation tells this
    // open from later ones.
    std::shared_ptr<ScenarioPlayer> acquire(int index, int *generation);
    void release(int index, int generation);
    // The cable of an open instrument was pulled at `at`: it is no longer listed and its
    // handle is dead. With replugMs >= 0 it is listed again that much later, under
    // `newPath` when one is given, and the next open carries on with `player`.
    void unplug(int index, int generation, Clock::time_point at, qint64 replugMs,
                const QByteArray &newPath, std::shared_ptr<ScenarioPlayer> player);

    void noteRead(int index, int result);
    // failure: why the play stopped short of the scenario's end, empty when it did not.
    void noteFinished(int index, const QString &failure = QString());
    void noteWrite(int index, const QByteArray &report);

    InstrumentStats stats(int index) const;
    void resetStats();

    static QByteArray pathOf(int index);
    static QByteArray otherPath();

private:
    struct Plug
    {
        QByteArray path; // empty: the usual one
        Clock::time_point backAt{};
        bool goneForGood = false;
        std::shared_ptr<ScenarioPlayer> resume;
        int generation = 0;
    };

    DeviceRegistry();
    std::shared_ptr<const Scenario> scenarioLocked(int index);
    QByteArray pathLocked(int index) const;
    void replugLocked(int index);

    mutable std::mutex m_mutex;
    std::array<Plug, maxInstruments> m_plugs;
    int m_count = 1;
    std::shared_ptr<const Scenario> m_default;
    std::array<std::shared_ptr<const Scenario>, maxInstruments> m_scenarios;
    std::array<InstrumentStats, maxInstruments> m_stats;
};

} // namespace VirtualInstrument
