#pragma once

#include "HIDDevInfo.h"
#include "OpenError.h"

#include <QList>
#include <QObject>
#include <QString>

class CommandCtrl;
class HIDDeviceP;
class QThread;

// The HID transport as its owner uses it: lists devices, opens one, reads its input
// reports on a thread of its own and re-emits each report's payload on the owner's
// thread.
//
// A device that is pulled while open is reported once with lost(); the transport then
// looks for it once a second (the same serial number, else the same path, else the only
// new matching device) and carries on with returned(). The device stays open for its
// owner all the while: close() ends the wait like it ends the reading.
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

    // The device opened last, as enumeration describes it (path, serial number...).
    HIDDevInfo deviceInfo() const;
    bool isOpen() const;
    // Pulled and not back yet.
    bool isLost() const;
    // Why the last open failed; OpenError::None after a good one.
    OpenError lastOpenError() const;
    QString lastOpenErrorText() const;
    // Reports dropped since the last open because the owner fell too far behind.
    quint64 droppedReports() const;
    // How much unread data may wait for the owner (64 MiB unless set).
    void setBacklogLimit(qint64 bytes);
    // Whether every report the device sent before steadyMs has reached the owner: the
    // read thread came back from the line after that time and nothing read is waiting.
    // False while the read thread is held up (a loaded machine), whatever the wall clock.
    bool readPast(qint64 steadyMs) const;
    // The monotonic clock readPast() counts in, in milliseconds.
    static qint64 steadyMs();

    // The transport's own scheduler: commands added to it are written to the device.
    CommandCtrl *commandCtrl() const;

Q_SIGNALS:
    void startRead();
    void opened();
    void closed();
    // One per input report; data points to length payload bytes, valid during the call.
    void readyRead(unsigned char *data, uint length);
    // The device was pulled: reading has stopped, waiting for it to come back.
    void lost();
    // It is back and being read again.
    void returned();
    // More reports had to be dropped; total counts them since the last open.
    void reportsDropped(quint64 total);

private:
    void startReadLoop();
    void deliverReports();

    QThread *m_thread;
    HIDDeviceP *m_worker;
    quint64 m_droppedSeen = 0;
    bool m_delivering = false;
    bool m_deliverAgain = false;
};
