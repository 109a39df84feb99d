#pragma once

#include "HIDDevInfo.h"
#include "OpenError.h"

#include <Command.h>

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <atomic>
#include <deque>

class CommandCtrl;
struct hid_device_;

// The transport's worker: holds the device handle and runs the read loop on the read
// thread. HIDDevice creates it, moves it to that thread and performs open and close.
//
// The read loop also watches the device: reads that fail while its path has gone from
// the enumeration mean the instrument was pulled. The loop then closes the handle, looks
// for the instrument once a second and carries on reading when it is back.
class HIDDeviceP : public QObject
{
    Q_OBJECT
public:
    // One input report's payload as it waits for the facade.
    struct Report
    {
        quint8 length;
        unsigned char data[63];
    };
    // Reports that may wait for the facade before new ones are dropped: 64 MiB.
    static constexpr qint64 DefaultBacklogBytes = 64LL * 1024 * 1024;
    // What one waiting report costs: itself and its share of the queue's blocks (eight
    // to a 512-byte block, plus the allocator's header and the block's map entry).
    static constexpr qint64 BytesPerReport = 68;

    explicit HIDDeviceP(QObject *parent = nullptr);
    ~HIDDeviceP() override;

    static QList<HIDDevInfo> enumerate(unsigned short vendorId, unsigned short productId);

    // The worker's halves of HIDDevice::open/close: no thread, no signals.
    bool open(unsigned short vendorId, unsigned short productId);
    bool open(const QString &path);
    void close();

    bool isOpened() const;
    // The instrument was pulled and has not come back yet.
    bool isLost() const;
    // The device opened last (the one found again after a loss), or why the last open failed.
    HIDDevInfo deviceInfo() const;
    OpenError lastOpenError() const;
    QString lastOpenErrorText() const;
    // The transport's scheduler; commands added to it are written to the open device.
    CommandCtrl *commandCtrl() const;

    // Moves up to `most` waiting reports, oldest first, to *reports and tells how many were
    // dropped since the device was opened. Returns true when more are waiting: the caller
    // comes back for them. Otherwise the next report read announces itself again.
    bool takeReports(std::deque<Report> *reports, size_t most, quint64 *dropped);
    // True once everything the device sent before steadyMs (HIDDevice::steadyMs) has been
    // read and taken by the facade: nothing read is waiting, and a read after that time
    // came back.
    bool readPast(qint64 steadyMs) const;
    void setBacklogLimit(qint64 bytes);
    // Closes the handle when the read loop never ran to do so (the thread was asked to
    // quit before it took the start request). Only while the read thread is stopped.
    void closeHandle();

Q_SIGNALS:
    // Reports are waiting; not emitted again until they have been taken.
    void reportsReady();
    void lost();
    void returned();

private Q_SLOTS:
    void communicationTimeout();
    void nextCommand(const QSharedPointer<Command> &cmd);

public Q_SLOTS:
    void doRead();

private:
    bool finishOpen(hid_device_ *handle, const QString &path);
    void noteOpenFailure(const QString &path);
    void queueReport(int count);
    bool stillAttached();
    hid_device_ *waitForReturn();
    bool findReturned(HIDDevInfo *found) const;
    int readReport(hid_device_ *handle);
    void writePendingCommands(hid_device_ *handle);

    std::atomic<hid_device_ *> m_handle{nullptr};
    // When the read loop last came back from the line with everything it got queued.
    std::atomic<qint64> m_lineReadAt{0};
    CommandCtrl *m_ctrl = nullptr;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_reading{false};
    std::atomic<bool> m_lost{false};
    unsigned char m_buffer[64] = {};

    // What was opened; the read loop replaces it when the instrument comes back.
    mutable QMutex m_infoMutex;
    HIDDevInfo m_info;
    OpenError m_openError = OpenError::None;
    QString m_openErrorText;

    // Paths of the other matching devices present when the instrument was lost: none of
    // them is ours when it comes back without a serial number.
    QStringList m_othersAtLoss;
    // Failed reads in a row, and the presence checks made for them.
    int m_failedReads = 0;
    bool m_failureLogged = false;
    QElapsedTimer m_sinceCheck;

    // Reports read and not yet taken by the facade, oldest first, within the backlog limit.
    mutable QMutex m_reportMutex;
    std::deque<Report> m_reports;
    size_t m_maxReports = DefaultBacklogBytes / BytesPerReport;
    quint64 m_dropped = 0;
    bool m_announced = false;

    // Released commands wait here for the read loop, which owns the handle.
    QMutex m_commandMutex;
    QVector<QSharedPointer<Command>> m_commands;
};
