#pragma once

#include "HIDDevInfo.h"

#include <QList>
#include <QObject>

class CommandCtrl;
class HIDDeviceP;
class QThread;

// The HID transport as its owner uses it: lists devices, opens one, reads its input
// reports on a thread of its own and re-emits each report's payload on the owner's
// thread.
class HIDDevice : public QObject
{
    Q_OBJECT
public:
    explicit HIDDevice(QObject *parent = nullptr);
    // Closes first (emitting closed()), then frees the worker and the thread.
    ~HIDDevice() override;

    static QList<HIDDevInfo> enumerate(unsigned short vendorId, unsigned short productId);

    bool open(unsigned short vendorId, unsigned short productId);
    bool open(const QString &path);
    // Blocks until the read loop has ended and closed the device: up to one read
    // time-out and one pause, about 1010 ms.
    void close();

    // The transport's own scheduler: commands added to it are written to the device.
    CommandCtrl *commandCtrl() const;

Q_SIGNALS:
    void startRead();
    void opened();
    void closed();
    // One per input report; data points to length payload bytes, valid during the call.
    void readyRead(unsigned char *data, uint length);

private:
    bool started();

    QThread *m_thread;
    HIDDeviceP *m_worker;
};
