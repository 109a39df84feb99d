#include "HIDDevice.h"

#include "HIDDeviceP.h"

#include <QThread>

#include <chrono>
#include <deque>

namespace {
constexpr size_t DeliveryBatch = 4096;
} // namespace

HIDDevice::HIDDevice(QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new HIDDeviceP)
{
    connect(this, &HIDDevice::startRead, m_worker, &HIDDeviceP::doRead);
    // Queued across the threads. One call takes every report waiting, so a busy owner
    // costs one event per batch instead of one per report.
    connect(m_worker, &HIDDeviceP::reportsReady, this, &HIDDevice::deliverReports);
    // A loss or return announced just before a close means nothing to the owner any more.
    connect(m_worker, &HIDDeviceP::lost, this, [this] {
        if (m_worker->isOpened())
            emit lost();
    });
    connect(m_worker, &HIDDeviceP::returned, this, [this] {
        if (m_worker->isOpened())
            emit returned();
    });
    m_worker->moveToThread(m_thread);
}

HIDDevice::~HIDDevice()
{
    close();
    delete m_worker;
    delete m_thread;
}

QList<HIDDevInfo> HIDDevice::enumerate(unsigned short vendorId, unsigned short productId)
{
    return HIDDeviceP::enumerate(vendorId, productId);
}

bool HIDDevice::open(unsigned short vendorId, unsigned short productId)
{
    if (m_worker->isOpened() || !m_worker->open(vendorId, productId))
        return false;
    startReadLoop();
    return true;
}

bool HIDDevice::open(const QString &path)
{
    if (m_worker->isOpened() || !m_worker->open(path))
        return false;
    startReadLoop();
    return true;
}

void HIDDevice::startReadLoop()
{
    m_droppedSeen = 0;
    m_thread->start(QThread::InheritPriority);
    emit startRead();
    emit opened();
}

void HIDDevice::close()
{
    m_worker->close();
    m_thread->quit();
    m_thread->wait();
    m_worker->closeHandle();
    emit closed();
}

HIDDevInfo HIDDevice::deviceInfo() const
{
    return m_worker->deviceInfo();
}

bool HIDDevice::isOpen() const
{
    return m_worker->isOpened();
}

bool HIDDevice::isLost() const
{
    return m_worker->isOpened() && m_worker->isLost();
}

OpenError HIDDevice::lastOpenError() const
{
    return m_worker->lastOpenError();
}

QString HIDDevice::lastOpenErrorText() const
{
    return m_worker->lastOpenErrorText();
}

quint64 HIDDevice::droppedReports() const
{
    return m_droppedSeen;
}

bool HIDDevice::readPast(qint64 steadyMs) const
{
    return m_worker->readPast(steadyMs);
}

qint64 HIDDevice::steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void HIDDevice::setBacklogLimit(qint64 bytes)
{
    m_worker->setBacklogLimit(bytes);
}

CommandCtrl *HIDDevice::commandCtrl() const
{
    return m_worker->commandCtrl();
}

void HIDDevice::deliverReports()
{
    // A receiver that spins the event loop must not see later reports before the rest of
    // this batch; the outer call comes back for them.
    if (m_delivering) {
        m_deliverAgain = true;
        return;
    }
    m_delivering = true;
    std::deque<HIDDeviceP::Report> reports;
    quint64 dropped = 0;
    // A bounded batch: the owner's other events get their turn between batches, and what
    // is being delivered adds little to what the queue may hold.
    const bool more = m_worker->takeReports(&reports, DeliveryBatch, &dropped);
    if (dropped > m_droppedSeen) {
        m_droppedSeen = dropped;
        emit reportsDropped(dropped);
    }
    // The batch is ours until the loop ends, so each pointer stays valid for its call.
    for (HIDDeviceP::Report &report : reports)
        emit readyRead(report.data, report.length);
    m_delivering = false;
    if (more || m_deliverAgain) {
        m_deliverAgain = false;
        QMetaObject::invokeMethod(this, &HIDDevice::deliverReports, Qt::QueuedConnection);
    }
}
