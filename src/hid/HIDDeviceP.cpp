#include "HIDDeviceP.h"

#include <CommandCtrl.h>

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <hidapi.h>

namespace {

constexpr int readTimeoutMs = 1000;
constexpr unsigned long readPauseMs = 10;

QString fromWide(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// hidapi's last error, asked for without naming a device.
QString lastError()
{
    return fromWide(hid_error(nullptr));
}

} // namespace

HIDDeviceP::HIDDeviceP(QObject *parent) : QObject(parent)
{
    if (hid_init() != 0)
        qDebug().noquote() << "HIDDeviceP" << lastError();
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
    for (const hid_device_info *d = devices; d; d = d->next) {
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
        list.append(info);
    }
    hid_free_enumeration(devices);
    return list;
}

bool HIDDeviceP::open(unsigned short vendorId, unsigned short productId)
{
    if (m_opened.load())
        return false;
    return finishOpen(hid_open(vendorId, productId, nullptr));
}

bool HIDDeviceP::open(const QString &path)
{
    if (m_opened.load())
        return false;
    return finishOpen(hid_open_path(path.toLatin1().constData()));
}

bool HIDDeviceP::finishOpen(hid_device *handle)
{
    if (!handle)
        return false;
    hid_set_nonblocking(handle, 1);
    if (!m_ctrl->start()) {
        // Nobody would ever close the handle otherwise.
        hid_close(handle);
        return false;
    }
    m_handle.store(handle);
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

CommandCtrl *HIDDeviceP::commandCtrl() const
{
    return m_ctrl;
}

void HIDDeviceP::closeHandle()
{
    if (hid_device *handle = m_handle.exchange(nullptr))
        hid_close(handle);
    QMutexLocker locker(&m_commandMutex);
    m_commands.clear();
}

QByteArray HIDDeviceP::takePayload(const unsigned char *data)
{
    QMutexLocker locker(&m_payloadMutex);
    // Reports are delivered in the order they were read, so the match is at the front.
    while (!m_payloads.empty()) {
        QByteArray payload = std::move(m_payloads.front());
        m_payloads.pop_front();
        if (reinterpret_cast<const unsigned char *>(payload.constData()) == data)
            return payload;
    }
    return QByteArray();
}

void HIDDeviceP::doRead()
{
    hid_device *handle = m_handle.load();
    if (!handle)
        return; // a start request left over from an open that was closed before it ran

    do {
        const int count = hid_read_timeout(handle, m_buffer, sizeof m_buffer, readTimeoutMs);
        if (count > 0) {
            // The length byte is the instrument's word; never trust it past what was read.
            const int length = qMin(int(m_buffer[0]), count - 1);
            unsigned char *data = nullptr;
            {
                QMutexLocker locker(&m_payloadMutex);
                m_payloads.emplace_back(reinterpret_cast<const char *>(m_buffer + 1), length);
                data = reinterpret_cast<unsigned char *>(m_payloads.back().data());
            }
            emit readyRead(data, uint(length));
        } else if (count < 0) {
            qDebug().noquote() << "doRead" << lastError();
        }
        writePendingCommands(handle);
        // Pause only when the line was quiet or failed: pausing after every report caps the
        // loop below the instrument's top rate (a report every 10 ms) and the kernel's report
        // queue would overflow and drop frames.
        if (count <= 0)
            QThread::msleep(readPauseMs);
    } while (m_reading.load());

    m_handle.store(nullptr);
    hid_close(handle);
    {
        QMutexLocker locker(&m_commandMutex);
        m_commands.clear();
    }
    qDebug() << "doRead" << m_reading.load();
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
            qDebug().noquote() << "nextCommand" << lastError();
        if (!cmd->needResponse())
            m_ctrl->response(Pump::rrSuccess);
    }
}

void HIDDeviceP::communicationTimeout()
{
    qDebug() << "communicationTimeout";
}

void HIDDeviceP::nextCommand(QSharedPointer<Command> cmd)
{
    // Handed to the read loop, which writes it between two reads.
    if (!cmd || !m_opened.load())
        return;
    QMutexLocker locker(&m_commandMutex);
    m_commands.append(cmd);
}
