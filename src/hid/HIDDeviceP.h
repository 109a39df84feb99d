#pragma once

#include "HIDDevInfo.h"

#include <Command.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QVector>
#include <atomic>
#include <deque>

class CommandCtrl;
struct hid_device_;

// The transport's worker: holds the device handle and runs the read loop on the read
// thread. HIDDevice creates it, moves it to that thread and performs open and close.
class HIDDeviceP : public QObject
{
    Q_OBJECT
public:
    explicit HIDDeviceP(QObject *parent = nullptr);
    ~HIDDeviceP() override;

    static QList<HIDDevInfo> enumerate(unsigned short vendorId, unsigned short productId);

    // The worker's halves of HIDDevice::open/close: no thread, no signals.
    bool open(unsigned short vendorId, unsigned short productId);
    bool open(const QString &path);
    void close();

    bool isOpened() const;
    // The transport's scheduler; commands added to it are written to the open device.
    CommandCtrl *commandCtrl() const;

    // Takes the storage behind a pointer that readyRead handed out; the caller keeps it
    // alive while the pointer is in use. Empty when the pointer is unknown.
    QByteArray takePayload(const unsigned char *data);
    // Closes the handle when the read loop never ran to do so (the thread was asked to
    // quit before it took the start request). Only while the read thread is stopped.
    void closeHandle();

Q_SIGNALS:
    // data stays valid until HIDDevice has taken it back with takePayload().
    void readyRead(unsigned char *data, uint length);

private Q_SLOTS:
    void communicationTimeout();
    void nextCommand(QSharedPointer<Command> cmd);

public Q_SLOTS:
    void doRead();

private:
    bool finishOpen(hid_device_ *handle);
    void writePendingCommands(hid_device_ *handle);

    std::atomic<hid_device_ *> m_handle{nullptr};
    CommandCtrl *m_ctrl = nullptr;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_reading{false};
    unsigned char m_buffer[64] = {};

    // One copy per report, oldest first, until the facade has delivered it.
    QMutex m_payloadMutex;
    std::deque<QByteArray> m_payloads;

    // Released commands wait here for the read loop, which owns the handle.
    QMutex m_commandMutex;
    QVector<QSharedPointer<Command>> m_commands;
};
