#pragma once

#include "DMMData.h"

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <cstdint>

// The instrument link. The instrument streams frames on its own accord:
//   AB CD | length (u16 BE) | type | payload... | checksum (u16 BE)
// where length counts type, payload and checksum, and the checksum is the 16-bit sum of
// type and payload. Type 2 frames are live readings, type 3 frames stored results; the
// byte after the type is the measuring mode (DMMData::DataMode).
//
// This file holds the reception side: chunks of any size go into slotSerialDeviceRead,
// every frame with a matching checksum is decoded into one record of its mode and
// announced through updateLiveData / updateStoreData.
class MyDMM : public QObject
{
    Q_OBJECT
public:
    // Longest frame accepted, header to checksum. The longest layout is a few dozen
    // bytes; anything claiming more than this is a corrupted length field.
    static constexpr int MaxFrameLength = 1024;

    explicit MyDMM(QObject *parent = nullptr);
    ~MyDMM() override;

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

public Q_SLOTS:
    void slotSerialDeviceRead(const uint8_t *data, uint len);

private:
    bool getOneFrameData();
    void decodeLiveData(const QByteArray &frame);
    void decodeStoreData(const QByteArray &frame);

    QByteArray m_recvBuffer;  // received, not yet consumed, oldest first
    QByteArray m_frameBuffer; // the last accepted frame, header to checksum
};
