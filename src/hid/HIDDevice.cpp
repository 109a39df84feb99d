#include "HIDDevice.h"

#include "HIDDeviceP.h"

#include <QThread>

HIDDevice::HIDDevice(QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new HIDDeviceP)
{
    connect(this, &HIDDevice::startRead, m_worker, &HIDDeviceP::doRead);
    // Queued across the threads. The payload's storage comes back from the worker here
    // and lives until every receiver of readyRead has returned.
    connect(m_worker, &HIDDeviceP::readyRead, this, [this](unsigned char *data, uint length) {
        const QByteArray payload = m_worker->takePayload(data);
        if (reinterpret_cast<const unsigned char *>(payload.constData()) == data)
            emit readyRead(data, length);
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
    return started();
}

bool HIDDevice::open(const QString &path)
{
    if (m_worker->isOpened() || !m_worker->open(path))
        return false;
    return started();
}

bool HIDDevice::started()
{
    m_thread->start(QThread::InheritPriority);
    emit startRead();
    emit opened();
    return true;
}

void HIDDevice::close()
{
    m_worker->close();
    m_thread->quit();
    m_thread->wait();
    m_worker->closeHandle();
    emit closed();
}

CommandCtrl *HIDDevice::commandCtrl() const
{
    return m_worker->commandCtrl();
}
