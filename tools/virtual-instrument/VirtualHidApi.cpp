// hidapi's C API over the virtual instruments. Each open handle plays its instrument's
// scenario against the steady clock, from the moment it was opened.

#include "DeviceRegistry.h"
#include "ScenarioPlayer.h"

#include <hidapi.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using VirtualInstrument::DeviceEntry;
using VirtualInstrument::DeviceRegistry;
using VirtualInstrument::ScenarioPlayer;
using Clock = std::chrono::steady_clock;

// One open handle. The mutex covers the player and the state that reads change, so calls from
// several threads take turns; waits inside a read give it up meanwhile.
struct hid_device_
{
    DeviceEntry entry;
    std::shared_ptr<ScenarioPlayer> player; // null for the unrelated device: it never reports
    // Filled in by acquire() and handed back with unplug() and release().
    int generation = 0;
    bool unplugged = false; // the cable was pulled: this handle is dead for good
    // Zero point for the due times of the player's events.
    Clock::time_point openedAt;
    bool nonBlocking = false;
    std::mutex mutex;
    std::condition_variable wake; // nothing signals it; waits end by time only
    std::wstring lastError;
    // Built on the first hid_get_device_info and owned by the handle; hid_close frees it.
    hid_device_info *info = nullptr;
};

namespace {

// hid_error(NULL) reports the last failure of the calling thread.
thread_local std::wstring globalError;
const wchar_t successText[] = L"Success";
const hid_api_version virtualVersion = {HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR,
                                        HID_API_VERSION_PATCH};

// Stores the text for the calling thread as well as for the handle, so hid_error(NULL) also finds
// failures that belong to a device. dev may be null.
void setError(hid_device *dev, const wchar_t *text)
{
    globalError = text;
    if (dev)
        dev->lastError = text;
}

// Uses malloc because hid_free_enumeration releases the strings with free(). Returns null when
// memory runs out.
wchar_t *copyWide(const std::wstring &text)
{
    auto *copy = static_cast<wchar_t *>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy)
        std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Allocates the struct and every string on the C heap, to match hid_free_enumeration. Null means
// the struct itself could not be allocated.
hid_device_info *makeInfo(const DeviceEntry &entry)
{
    auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
    if (!info)
        return nullptr;
    info->path = strdup(entry.path.constData());
    info->vendor_id = entry.vendorId;
    info->product_id = entry.productId;
    info->serial_number = copyWide(entry.serialNumber);
    info->release_number = entry.releaseNumber;
    info->manufacturer_string = copyWide(entry.manufacturer);
    info->product_string = copyWide(entry.product);
    info->usage_page = entry.usagePage;
    info->usage = entry.usage;
    info->interface_number = 0;
    info->next = nullptr;
    info->bus_type = HID_API_BUS_USB;
    return info;
}

// Cuts the text to fit and still terminates it: with maxlen 4, "ABCDEF" becomes "ABC". A maxlen of
// 0 has to be refused first, since maxlen - 1 would wrap around to a huge size.
int copyString(const std::wstring &text, wchar_t *string, size_t maxlen)
{
    if (!string || maxlen == 0)
        return -1;
    const size_t n = std::min(text.size(), maxlen - 1);
    std::wmemcpy(string, text.c_str(), n);
    string[n] = L'\0';
    return 0;
}

// As in hidapi, an id of 0 matches any device.
bool matches(const DeviceEntry &entry, unsigned short vendorId, unsigned short productId)
{
    return (vendorId == 0 || entry.vendorId == vendorId)
        && (productId == 0 || entry.productId == productId);
}

} // namespace

extern "C" {

// Needs no setup of its own, for the devices are reached through DeviceRegistry::instance().
int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    return 0;
}

struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                  unsigned short product_id)
{
    hid_device_info *head = nullptr;
    // tail points at the link to fill next, which keeps the registry's order without a special
    // case for the first entry. If memory runs out, the list built so far is returned.
    hid_device_info **tail = &head;
    for (const DeviceEntry &entry : DeviceRegistry::instance().devices()) {
        if (!matches(entry, vendor_id, product_id))
            continue;
        *tail = makeInfo(entry);
        if (!*tail)
            break;
        tail = &(*tail)->next;
    }
    if (!head)
        setError(nullptr, L"No HID devices found in the system.");
    return head;
}

// Frees a whole chain and accepts null. hid_close uses it too, for a handle's single info.
void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs) {
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

// Opens a device by path. For an instrument the handle needs the player from acquire(); getting
// none is reported as busy, and the unique_ptr then discards the half-built handle. An entry with
// a negative instrument number is opened without a player.
HID_API_EXPORT hid_device *HID_API_CALL hid_open_path(const char *path)
{
    DeviceEntry entry;
    // errno as the hidraw open leaves it, for callers that tell the reasons apart.
    if (!path || !DeviceRegistry::instance().find(QByteArray(path), &entry)) {
        setError(nullptr, L"No such device");
        errno = ENOENT;
        return nullptr;
    }
    std::unique_ptr<hid_device> dev(new hid_device);
    dev->entry = entry;
    if (entry.instrument >= 0) {
        dev->player = DeviceRegistry::instance().acquire(entry.instrument, &dev->generation);
        if (!dev->player) {
            setError(nullptr, L"Device or resource busy");
            errno = EBUSY;
            return nullptr;
        }
    }
    // Taken last, so the scenario's time 0 is the moment the open succeeds.
    dev->openedAt = Clock::now();
    return dev.release();
}

// Opens the first device whose ids and serial match; a null serial accepts any. If that device
// cannot be opened the call fails, without trying further matches.
HID_API_EXPORT hid_device *HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                 const wchar_t *serial_number)
{
    for (const DeviceEntry &entry : DeviceRegistry::instance().devices()) {
        if (!matches(entry, vendor_id, product_id))
            continue;
        if (serial_number && entry.serialNumber != serial_number)
            continue;
        return hid_open_path(entry.path.constData());
    }
    setError(nullptr, L"No such device");
    return nullptr;
}

// Returns the number of bytes read, 0 on time-out or -1 on failure. Each pass of the loop takes
// the time anew and looks at the front event, then returns, waits or handles the event and goes
// round again. An event that is due comes before the time-out check, so even a time-out of 0
// delivers a waiting report. Without a limit (negative milliseconds) the deadline is not used.
int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *dev, unsigned char *data, size_t length,
                                                 int milliseconds)
{
    if (!dev || !data) {
        setError(dev, L"Invalid argument");
        return -1;
    }
    const int index = dev->entry.instrument;
    std::unique_lock<std::mutex> lock(dev->mutex);
    const bool noLimit = milliseconds < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(noLimit ? 0 : milliseconds);

    for (;;) {
        const Clock::time_point now = Clock::now();
        if (dev->unplugged) {
            setError(dev, L"Device disconnected (virtual cable pulled)");
            DeviceRegistry::instance().noteRead(index, -1);
            return -1;
        }
        // A device without a player behaves like one that never sends: the read waits out its time
        // and returns 0, and the registry is told nothing.
        if (!dev->player) {
            if (!noLimit && now >= deadline)
                return 0;
            if (noLimit)
                dev->wake.wait(lock);
            else
                dev->wake.wait_until(lock, deadline);
            continue;
        }
        const ScenarioPlayer::Event &event = dev->player->peek();
        const Clock::time_point due = dev->openedAt + std::chrono::milliseconds(event.due);
        // After the scenario's end the device stays connected but silent. noteFinished is called
        // on every pass that finds the end, so it can come more than once for one scenario; the
        // failure text tells a broken-off play from a complete one.
        if (event.kind == ScenarioPlayer::Event::End) {
            DeviceRegistry::instance().noteFinished(index, dev->player->failure());
            if (!noLimit && now >= deadline) {
                DeviceRegistry::instance().noteRead(index, 0);
                return 0;
            }
            if (noLimit)
                dev->wake.wait(lock);
            else
                dev->wake.wait_until(lock, deadline);
            continue;
        }
        if (due > now) {
            if (!noLimit && now >= deadline) {
                DeviceRegistry::instance().noteRead(index, 0);
                return 0;
            }
            // Wakes at whichever comes first. With a report due at 500, the time at 200 and a
            // time-out of 100, the wait ends at 300 and the next pass returns 0.
            dev->wake.wait_until(lock, noLimit ? due : std::min(due, deadline));
            continue;
        }
        if (event.kind == ScenarioPlayer::Event::Unplugged) {
            // From the moment it was due: gone from the list, the player kept for a replug.
            dev->unplugged = true;
            // Passes the time the event was due, not the time of this read, so a late read does
            // not shift the replug. The next pass sees the flag and returns the failure.
            DeviceRegistry::instance().unplug(index, dev->generation, due, event.replugMs, event.report,
                                              dev->player);
            continue;
        }
        if (event.kind == ScenarioPlayer::Event::Stall) {
            // A read thread the system does not schedule: nothing comes back meanwhile.
            const auto held = std::chrono::milliseconds(event.stallMs);
            // stallMs has been copied by now, because take() destroys the event that the reference
            // names.
            dev->player->take();
            lock.unlock();
            // Sleeps the full time even past the deadline. The mutex is released so that other
            // calls on the handle can go on. Reports that fell due meanwhile are then returned at
            // once, one per read.
            std::this_thread::sleep_for(held);
            lock.lock();
            continue;
        }
        if (event.kind == ScenarioPlayer::Event::Error) {
            dev->player->take();
            setError(dev, L"Input/output error (virtual read error)");
            DeviceRegistry::instance().noteRead(index, -1);
            return -1;
        }
        // A buffer shorter than the report gets only its beginning; the rest is dropped with
        // take() and does not come with the next read.
        const size_t n = std::min(length, size_t(event.report.size()));
        std::memcpy(data, event.report.constData(), n);
        // Only after the copy, since it destroys the event whose bytes were just read.
        dev->player->take();
        DeviceRegistry::instance().noteRead(index, int(n));
        return int(n);
    }
}

// Without a time-out of its own: it waits without limit, or returns at once when the handle is set
// to non-blocking.
int HID_API_EXPORT HID_API_CALL hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    const bool nonBlocking = dev && dev->nonBlocking;
    return hid_read_timeout(dev, data, length, nonBlocking ? 0 : -1);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *dev, int nonblock)
{
    if (!dev)
        return -1;
    std::lock_guard<std::mutex> lock(dev->mutex);
    dev->nonBlocking = nonblock != 0;
    return 0;
}

// Accepts any data and only records it in the registry; the scenario does not react to writes.
// Null data is allowed when length is 0.
int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    if (!dev || (!data && length > 0)) {
        setError(dev, L"Invalid argument");
        return -1;
    }
    std::lock_guard<std::mutex> lock(dev->mutex);
    if (dev->unplugged) {
        setError(dev, L"Device disconnected (virtual cable pulled)");
        return -1;
    }
    if (dev->player) {
        // Catches an unplug that is due but that no read has met yet. The event is only looked at:
        // marking the handle and telling the registry stay with the next read.
        const ScenarioPlayer::Event &event = dev->player->peek();
        if (event.kind == ScenarioPlayer::Event::Unplugged
            && dev->openedAt + std::chrono::milliseconds(event.due) <= Clock::now()) {
            setError(dev, L"Device disconnected (virtual cable pulled)");
            return -1;
        }
    }
    DeviceRegistry::instance().noteWrite(dev->entry.instrument,
                                         QByteArray(reinterpret_cast<const char *>(data), int(length)));
    return int(length);
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device *dev, const unsigned char *, size_t)
{
    setError(dev, L"Feature reports are not supported by the virtual instrument");
    return -1;
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device *dev, unsigned char *, size_t)
{
    setError(dev, L"Feature reports are not supported by the virtual instrument");
    return -1;
}

int HID_API_EXPORT HID_API_CALL hid_get_input_report(hid_device *dev, unsigned char *, size_t)
{
    setError(dev, L"Input report requests are not supported by the virtual instrument");
    return -1;
}

// Gives the instrument back to the registry with the generation this handle got, then frees the
// cached info and the handle. Pointers from hid_get_device_info and hid_error(dev) end here as
// well.
void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev)
{
    if (!dev)
        return;
    if (dev->entry.instrument >= 0)
        DeviceRegistry::instance().release(dev->entry.instrument, dev->generation);
    hid_free_enumeration(dev->info);
    delete dev;
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    return dev ? copyString(dev->entry.manufacturer, string, maxlen) : -1;
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    return dev ? copyString(dev->entry.product, string, maxlen) : -1;
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    return dev ? copyString(dev->entry.serialNumber, string, maxlen) : -1;
}

// Builds the info once and returns the same pointer afterwards. The handle keeps ownership, so
// callers must not free it.
struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_get_device_info(hid_device *dev)
{
    if (!dev)
        return nullptr;
    std::lock_guard<std::mutex> lock(dev->mutex);
    if (!dev->info)
        dev->info = makeInfo(dev->entry);
    return dev->info;
}

int HID_API_EXPORT_CALL hid_get_indexed_string(hid_device *dev, int, wchar_t *, size_t)
{
    setError(dev, L"Indexed strings are not supported by the virtual instrument");
    return -1;
}

// The pointer leads into the stored string and holds only until the next error replaces the text,
// or until the handle is closed.
HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *dev)
{
    if (dev)
        return dev->lastError.empty() ? successText : dev->lastError.c_str();
    return globalError.empty() ? successText : globalError.c_str();
}

HID_API_EXPORT const struct hid_api_version *HID_API_CALL hid_version(void)
{
    return &virtualVersion;
}

HID_API_EXPORT const char *HID_API_CALL hid_version_str(void)
{
    return HID_API_VERSION_STR "-virtual";
}

} // extern "C"
