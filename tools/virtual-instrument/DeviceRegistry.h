#pragma once

#include "Scenario.h"
#include "VirtualInstrument.h"

#include <QByteArray>
#include <array>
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
    static DeviceRegistry &instance();

    std::vector<DeviceEntry> devices() const;
    bool find(const QByteArray &path, DeviceEntry *entry) const;

    void setScenario(int index, std::shared_ptr<const Scenario> scenario); // index -1: all
    void setInstrumentCount(int count);
    int instrumentCount() const;

    // Marks an instrument open and hands out its scenario; null when it is open already.
    std::shared_ptr<const Scenario> acquire(int index);
    void release(int index);

    void noteRead(int index, int result);
    void noteFinished(int index);
    void noteWrite(int index, const QByteArray &report);

    InstrumentStats stats(int index) const;
    void resetStats();

    static QByteArray pathOf(int index);
    static QByteArray otherPath();

private:
    DeviceRegistry();
    std::shared_ptr<const Scenario> scenarioLocked(int index);

    mutable std::mutex m_mutex;
    int m_count = 1;
    std::shared_ptr<const Scenario> m_default;
    std::array<std::shared_ptr<const Scenario>, maxInstruments> m_scenarios;
    std::array<InstrumentStats, maxInstruments> m_stats;
};

} // namespace VirtualInstrument
