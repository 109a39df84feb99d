#pragma once

#include "DMMData.h"
#include "FrameReassembler.h"

#include <Pump.h>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <cstdint>

class Command;
class CommandCtrl;
class HIDDevice;
class QTimer;

// The instrument link: owns the HID device and a command scheduler, and turns what the
// device reads into records. Frames are cut out of the byte stream by FrameReassembler
// and decoded by FrameDecoder: type 2 is a live reading (updateLiveData), type 3 a stored
// result (updateStoreData).
//
// A partial frame that nothing completes within PartialFrameTimeoutMs is damage too:
// without this a damaged length would hold good readings back until more bytes come,
// and forever after the instrument's last reading. The time counts on the line: the
// frame is only given up once the read thread has read past it, so a read thread the
// system holds up for a while loses nothing.
//
// Link: open() opens the HID device by path and starts the link's command scheduler;
// opened() and closed() arrive twice per transition (once from the device, once from
// the link), so their receivers must be idempotent. The program never queues a command,
// so the scheduler idles while the link is open. Reports still queued when the link
// closes are dropped, and each connection starts with an empty receive buffer.
class MyDMM : public QObject
{
    Q_OBJECT
public:
    // Longest frame accepted, header to checksum.
    static constexpr int MaxFrameLength = FrameReassembler::MaxFrameLength;
    static constexpr int PartialFrameTimeoutMs = 250;
    // How soon a partial frame is looked at again while the read thread is behind.
    static constexpr int ReadBehindRetryMs = 20;

    explicit MyDMM(QObject *parent = nullptr);
    // Closes an active link first, emitting closed().
    ~MyDMM() override;

    // False when the link is already active or the device does not open.
    bool open(const QString &path);
    // Blocks until the scheduler thread and the read thread have ended.
    void close();
    bool actived() const;
    void setActived(bool actived);
    void setPause(bool pause);

    // Command queuing for any caller; the window does not use it. A command that needs
    // no response is never acknowledged, so the scheduler ends the link with
    // communicationTimeout() after its retries.
    void addCommand(const QString &text, bool needResponse, Pump::PoolMode mode, int timeout);
    void cmdTemplate(const QVariant &value);
    void initCommand();
    QString removeLineN(const QString &text);
    static bool getBoolResult(const QString &text);

    // The transport: which device is open, whether it is lost, why an open failed.
    HIDDevice *device() const { return m_device; }

    // Bytes received and not yet consumed: at most an incomplete frame, or a trailing
    // 0xAB that may start the next header.
    int pendingByteCount() const { return m_reassembler.pendingByteCount(); }

    // Formatting of floating readings and the unit tables (ReadingFormat).
    static void getDoubleParam(double value, int &fieldWidth, int &precision);
    static int getPrecision(double value);
    static int getfieldWidth(double value);
    static double getCutValue(double value, int precision);
    static QString getCurrUnit(int code);
    static QString getResUnit(int code);

Q_SIGNALS:
    void updateLiveData(QSharedPointer<DMMData> data);
    void updateStoreData(QSharedPointer<DMMData> data);
    void communicationTimeout();
    void opened();
    void closed();
    // The instrument was pulled while the link is active; the link stays active and takes
    // it back when it returns, so its records carry on into the same tables.
    void instrumentLost();
    void instrumentReturned();
    // Reports the transport had to drop because the program fell behind; total since open.
    void reportsDropped(quint64 total);
    // Every checked live or stored frame, header to checksum as received, with its
    // reception time (ms since the epoch, the record's dateTime), just before it is
    // decoded and its record announced.
    void frameAccepted(QByteArray frame, qint64 receivedMs);

public Q_SLOTS:
    void nextCommand(const QSharedPointer<Command> &command);
    void sltCommunicationTimeout();
    void slotSerialDeviceRead(const uint8_t *data, uint len);

private:
    bool getOneFrameData();
    void deliverFrames();
    void decodeLiveData(const QByteArray &frame);
    void decodeStoreData(const QByteArray &frame);
    QDateTime receptionTime(qint64 msecs);
    void watchPartialFrame();
    void dropPartialFrame();
    void resetReception();

    CommandCtrl *m_ctrl = nullptr;
    QSharedPointer<Command> m_currentCommand;
    bool m_actived = false;
    HIDDevice *m_device = nullptr;

    FrameReassembler m_reassembler; // the receive buffer
    QByteArray m_frameBuffer;       // the last accepted frame, header to checksum
    qint64 m_frameMSecs = 0;        // its reception time

    QTimer *m_partialTimer = nullptr;
    qint64 m_partialFrameAt = -1; // the reassembler's consumed count when it began waiting
    qint64 m_partialSince = 0;    // and when, on HIDDevice::steadyMs()

    // Local time of the last decoded frame, reused while the clock stays in the same
    // millisecond: converting to local time re-reads the time zone on every call.
    qint64 m_stampMSecs = -1;
    QDateTime m_stamp;
};
