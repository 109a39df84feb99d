#include "HIDDeviceP.h"

#include "HIDDevice.h"

#include <CommandCtrl.h>

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QThread>
#include <hidapi.h>

#include <cerrno>

namespace {

// Losses, returns and failures are news (info and warnings, shown); the end of each read
// loop is routine and only in the debug log ("orvanta.hid.debug=true").
Q_LOGGING_CATEGORY(lcHid, "orvanta.hid", QtInfoMsg)

constexpr int readTimeoutMs = 1000;
// The time-out is waited in slices, so a close ends a read on a quiet line within one
// slice instead of a whole second.
constexpr int readSliceMs = 20;
constexpr unsigned long readPauseMs = 10;
// A read can fail on a noisy line; only a device gone from the list is lost. Listing
// devices costs a walk through udev, so it is asked at most twice a second.
constexpr qint64 presenceCheckMs = 500;
constexpr qint64 lookForReturnMs = 1000;

QString fromWide(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// hidapi's last error, asked for without naming a device.
QString lastError()
{
    return fromWide(hid_error(nullptr));
}

HIDDevInfo infoOf(const hid_device_info *d)
{
    HIDDevInfo info;
    info.path = d->path ? QString::fromUtf8(d->path) : QString();
    info.vendorId = d->vendor_id;
    info.productId = d->product_id;
    info.serialNumber = fromWide(d->serial_number);
    info.releaseNumber = d->release_number;
    info.manufacturer = fromWide(d->manufacturer_string);
    info.product = fromWide(d->product_string);
    info.usagePage = d->usage_page;
    info.usage = d->usage;
    return info;
}

} // namespace

HIDDeviceP::HIDDeviceP(QObject *parent) : QObject(parent)
{
    if (hid_init() != 0)
        qCWarning(lcHid).noquote() << "HIDDeviceP" << lastError();
    // No parent: the controller stays on this (the creator's) thread when the worker
    // moves to the read thread.
    m_ctrl = new CommandCtrl(nullptr);
    m_ctrl->setInterval(10);
    // Direct: these run on the controller's thread. Queued to the worker they would wait
    // behind the read loop, which occupies the read thread from open to close.
    connect(m_ctrl, &CommandCtrl::nextCommand, this, &HIDDeviceP::nextCommand, Qt::DirectConnection);
    connect(m_ctrl, &CommandCtrl::communicationTimeout, this, &HIDDeviceP::communicationTimeout,
            Qt::DirectConnection);
}

HIDDeviceP::~HIDDeviceP()
{
    delete m_ctrl;
    closeHandle();
    hid_exit();
}

QList<HIDDevInfo> HIDDeviceP::enumerate(unsigned short vendorId, unsigned short productId)
{
    QList<HIDDevInfo> list;
    hid_device_info *devices = hid_enumerate(vendorId, productId);
    for (const hid_device_info *d = devices; d; d = d->next)
        list.append(infoOf(d));
    hid_free_enumeration(devices);
    return list;
}

bool HIDDeviceP::open(unsigned short vendorId, unsigned short productId)
{
    if (m_opened.load())
        return false;
    hid_device *handle = hid_open(vendorId, productId, nullptr);
    const int openErrno = errno;
    if (!handle) {
        m_openError = classifyOpenError(openErrno, lastError(), QString());
        m_openErrorText = lastError();
        return false;
    }
    return finishOpen(handle, QString());
}

bool HIDDeviceP::open(const QString &path)
{
    if (m_opened.load())
        return false;
    // Enumeration decodes paths as UTF-8, so they go back the same way.
    hid_device *handle = hid_open_path(path.toUtf8().constData());
    const int openErrno = errno;
    if (!handle) {
        m_openError = classifyOpenError(openErrno, lastError(), path);
        m_openErrorText = lastError();
        return false;
    }
    return finishOpen(handle, path);
}

bool HIDDeviceP::finishOpen(hid_device *handle, const QString &path)
{
    hid_set_nonblocking(handle, 1);
    if (!m_ctrl->start()) {
        // Nobody would ever close the handle otherwise.
        hid_close(handle);
        m_openError = OpenError::Other;
        m_openErrorText = QStringLiteral("the transport's scheduler did not start");
        return false;
    }
    // Vendor, product and serial number tell the instrument again if it is pulled.
    HIDDevInfo info;
    if (const hid_device_info *d = hid_get_device_info(handle))
        info = infoOf(d);
    if (!path.isEmpty())
        info.path = path;
    {
        QMutexLocker locker(&m_infoMutex);
        m_info = info;
        m_openError = OpenError::None;
        m_openErrorText.clear();
    }
    {
        QMutexLocker locker(&m_reportMutex);
        m_dropped = 0;
    }
    m_handle.store(handle);
    m_lost.store(false);
    // The loop flag is raised here, before the read thread starts: a close() that comes
    // before the loop has begun must still find it lowered afterwards.
    m_reading.store(true);
    m_opened.store(true);
    return true;
}

void HIDDeviceP::close()
{
    if (m_opened.load()) {
        m_ctrl->stop();
        m_opened.store(false);
        m_reading.store(false);
    }
}

bool HIDDeviceP::isOpened() const
{
    return m_opened.load();
}

bool HIDDeviceP::isLost() const
{
    return m_lost.load();
}

HIDDevInfo HIDDeviceP::deviceInfo() const
{
    QMutexLocker locker(&m_infoMutex);
    return m_info;
}

OpenError HIDDeviceP::lastOpenError() const
{
    return m_openError;
}

QString HIDDeviceP::lastOpenErrorText() const
{
    return m_openErrorText;
}

CommandCtrl *HIDDeviceP::commandCtrl() const
{
    return m_ctrl;
}

void HIDDeviceP::setBacklogLimit(qint64 bytes)
{
    QMutexLocker locker(&m_reportMutex);
    m_maxReports = size_t(qMax<qint64>(1, bytes / BytesPerReport));
}

bool HIDDeviceP::takeReports(std::deque<Report> *reports, size_t most, quint64 *dropped)
{
    QMutexLocker locker(&m_reportMutex);
    *dropped = m_dropped;
    if (m_reports.size() <= most) {
        reports->swap(m_reports);
        m_announced = false;
        return false;
    }
    const auto end = m_reports.begin() + std::ptrdiff_t(most);
    reports->assign(m_reports.begin(), end);
    m_reports.erase(m_reports.begin(), end);
    return true;
}

bool HIDDeviceP::readPast(qint64 steadyMs) const
{
    // The stamp first: it is stored after the report it covers was queued.
    if (m_lineReadAt.load() < steadyMs)
        return false;
    QMutexLocker locker(&m_reportMutex);
    return m_reports.empty();
}

void HIDDeviceP::closeHandle()
{
    if (hid_device *handle = m_handle.exchange(nullptr))
        hid_close(handle);
    m_lost.store(false);
    QMutexLocker locker(&m_commandMutex);
    m_commands.clear();
}

void HIDDeviceP::queueReport(int count)
{
    // The length byte is the instrument's word; never trust it past what was read.
    Report report;
    report.length = quint8(qMin(int(m_buffer[0]), count - 1));
    std::copy(m_buffer + 1, m_buffer + 1 + report.length, report.data);
    bool announce = false;
    {
        QMutexLocker locker(&m_reportMutex);
        // A window that cannot keep up must not take the machine's memory with it: past
        // the limit the newest report is dropped and counted, so the owner can say so.
        if (m_reports.size() >= m_maxReports)
            ++m_dropped;
        else
            m_reports.push_back(report);
        announce = !m_announced;
        m_announced = true;
    }
    if (announce)
        emit reportsReady();
}

bool HIDDeviceP::stillAttached()
{
    const HIDDevInfo info = deviceInfo();
    const QList<HIDDevInfo> list = enumerate(info.vendorId, info.productId);
    QStringList others;
    for (const HIDDevInfo &d : list) {
        if (d.path == info.path)
            return true;
        others << d.path;
    }
    m_othersAtLoss = others;
    return false;
}

bool HIDDeviceP::findReturned(HIDDevInfo *found) const
{
    const HIDDevInfo lost = deviceInfo();
    QList<HIDDevInfo> candidates;
    for (const HIDDevInfo &d : enumerate(lost.vendorId, lost.productId)) {
        if (!m_othersAtLoss.contains(d.path))
            candidates << d;
    }
    // The same serial number where the instrument has one, else the same path, else the
    // only newcomer.
    const HIDDevInfo *pick = nullptr;
    for (const HIDDevInfo &d : candidates) {
        const bool sameSerial = !lost.serialNumber.isEmpty() && d.serialNumber == lost.serialNumber;
        const bool samePath = d.path == lost.path;
        if (lost.serialNumber.isEmpty() ? samePath : sameSerial) {
            if (!pick || samePath)
                pick = &d;
        }
    }
    if (!pick && lost.serialNumber.isEmpty() && candidates.size() == 1)
        pick = &candidates.first();
    if (!pick)
        return false;
    *found = *pick;
    return true;
}

hid_device *HIDDeviceP::waitForReturn()
{
    QElapsedTimer sinceLook;
    sinceLook.start();
    while (m_reading.load()) {
        QThread::msleep(readPauseMs);
        if (sinceLook.elapsed() < lookForReturnMs)
            continue;
        sinceLook.start();
        HIDDevInfo found;
        if (!findReturned(&found))
            continue;
        // It may be listed before its access rights are set; then the next look tries again.
        hid_device *handle = hid_open_path(found.path.toUtf8().constData());
        if (!handle)
            continue;
        hid_set_nonblocking(handle, 1);
        {
            QMutexLocker locker(&m_infoMutex);
            m_info = found;
        }
        m_handle.store(handle);
        m_lost.store(false);
        qCInfo(lcHid).noquote() << "doRead instrument back at" << found.path;
        emit returned();
        return handle;
    }
    return nullptr;
}

void HIDDeviceP::doRead()
{
    hid_device *handle = m_handle.load();
    if (!handle)
        return; // a start request left over from an open that was closed before it ran

    m_failedReads = 0;
    m_failureLogged = false;
    m_sinceCheck.invalidate();
    while (m_reading.load()) {
        const int count = readReport(handle);
        if (count > 0) {
            m_failedReads = 0;
            m_failureLogged = false;
            queueReport(count);
            m_lineReadAt.store(HIDDevice::steadyMs());
        } else if (count < 0) {
            ++m_failedReads;
            if (!m_sinceCheck.isValid() || m_sinceCheck.elapsed() >= presenceCheckMs) {
                m_sinceCheck.start();
                const QString error = lastError();
                if (!stillAttached()) {
                    // One line per loss, not one per failed read.
                    qCInfo(lcHid).noquote() << "doRead instrument lost:" << deviceInfo().path
                                            << "is no longer attached after" << m_failedReads
                                            << "failed reads (" + error + ")";
                    m_handle.store(nullptr);
                    hid_close(handle);
                    m_lost.store(true);
                    emit lost();
                    handle = waitForReturn();
                    if (!handle)
                        break;
                    m_failedReads = 0;
                    m_failureLogged = false;
                    continue;
                }
                if (!m_failureLogged) {
                    m_failureLogged = true;
                    qCInfo(lcHid).noquote() << "doRead" << error << "- the device is still attached, reading on";
                }
            }
        }
        writePendingCommands(handle);
        // Pause only when the line was quiet or failed: pausing after every report caps the
        // loop below the instrument's top rate (a report every 10 ms) and the kernel's report
        // queue would overflow and drop frames.
        if (count <= 0)
            QThread::msleep(readPauseMs);
    }

    if (handle) {
        m_handle.store(nullptr);
        hid_close(handle);
    }
    {
        QMutexLocker locker(&m_commandMutex);
        m_commands.clear();
    }
    qCDebug(lcHid) << "doRead" << m_reading.load();
}

// One read of up to readTimeoutMs, given up early once the loop is asked to stop.
int HIDDeviceP::readReport(hid_device *handle)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int count = hid_read_timeout(handle, m_buffer, sizeof m_buffer, readSliceMs);
        if (count <= 0)
            m_lineReadAt.store(HIDDevice::steadyMs());
        if (count != 0 || !m_reading.load() || waited.elapsed() >= readTimeoutMs)
            return count;
    }
}

void HIDDeviceP::writePendingCommands(hid_device *handle)
{
    QVector<QSharedPointer<Command>> commands;
    {
        QMutexLocker locker(&m_commandMutex);
        commands.swap(m_commands);
    }
    for (const QSharedPointer<Command> &cmd : commands) {
        const QByteArray content = cmd->content();
        if (hid_write(handle, reinterpret_cast<const unsigned char *>(content.constData()),
                      size_t(content.size()))
            == -1)
            qCWarning(lcHid).noquote() << "nextCommand" << lastError();
        if (!cmd->needResponse())
            m_ctrl->response(Pump::rrSuccess);
    }
}

void HIDDeviceP::communicationTimeout()
{
    qCWarning(lcHid) << "communicationTimeout";
}

void HIDDeviceP::nextCommand(const QSharedPointer<Command> &cmd)
{
    // Handed to the read loop, which writes it between two reads.
    if (!cmd || !m_opened.load())
        return;
    QMutexLocker locker(&m_commandMutex);
    m_commands.append(cmd);
}
