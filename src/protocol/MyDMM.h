#pragma once

#include "DMMData.h"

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

// The instrument link. The instrument streams frames on its own accord:
//   AB CD | length (u16 BE) | type | payload... | checksum (u16 BE)
// where length counts type, payload and checksum, and the checksum is the 16-bit sum of
// type and payload. Type 2 frames are live readings, type 3 frames stored results; the
// byte after the type is the measuring mode (DMMData::DataMode).
//
// Reception: chunks of any size go into slotSerialDeviceRead, every frame with a
// matching checksum is decoded into one record of its mode and announced through
// updateLiveData / updateStoreData.
//
// Link: open() opens the HID device by path and starts the link's command scheduler;
// opened() and closed() arrive twice per transition (once from the device, once from
// the link), so their receivers must be idempotent. The program never queues a command,
// so the scheduler idles while the link is open.
class MyDMM : public QObject
{
    Q_OBJECT
public:
    // Longest frame accepted, header to checksum. The longest layout is a few dozen
    // bytes; anything claiming more than this is a corrupted length field.
    static constexpr int MaxFrameLength = 1024;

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
    int pendingByteCount() const { return m_recvBuffer.size(); }

    // Formatting of floating readings; pure functions shared by both decoders.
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

public Q_SLOTS:
    void nextCommand(QSharedPointer<Command> command);
    void sltCommunicationTimeout();
    void slotSerialDeviceRead(const uint8_t *data, uint len);

private:
    bool getOneFrameData();
    void decodeLiveData(const QByteArray &frame);
    void decodeStoreData(const QByteArray &frame);
    QDateTime receptionTime();

    CommandCtrl *m_ctrl = nullptr;
    QSharedPointer<Command> m_currentCommand;
    bool m_actived = false;
    HIDDevice *m_device = nullptr;

    QByteArray m_recvBuffer;  // received, not yet consumed, oldest first
    QByteArray m_frameBuffer; // the last accepted frame, header to checksum

    // Local time of the last decoded frame, reused while the clock stays in the same
    // millisecond: converting to local time re-reads the time zone on every call.
    qint64 m_stampMSecs = -1;
    QDateTime m_stamp;
};
