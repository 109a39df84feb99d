#include "SessionReplayer.h"

#include "MyDMM.h"

SessionReplayer::SessionReplayer(QObject *parent) : QObject(parent), m_decoder(new MyDMM(this))
{
    // The link is never opened: frames go straight into its reception.
    const auto keep = [this](QSharedPointer<DMMData> data) { m_last = std::move(data); };
    connect(m_decoder, &MyDMM::updateLiveData, this, keep, Qt::DirectConnection);
    connect(m_decoder, &MyDMM::updateStoreData, this, keep, Qt::DirectConnection);
}

SessionReplayer::~SessionReplayer() = default;

QSharedPointer<DMMData> SessionReplayer::decode(const StoredFrame &frame)
{
    m_last.clear();
    if (frame.bytes.isEmpty())
        return {};
    m_decoder->slotSerialDeviceRead(reinterpret_cast<const uint8_t *>(frame.bytes.constData()),
                                    uint(frame.bytes.size()));
    QSharedPointer<DMMData> record = std::move(m_last);
    m_last.clear();
    if (record)
        record->dateTime = QDateTime::fromMSecsSinceEpoch(frame.receivedMs, Qt::LocalTime);
    return record;
}

void SessionReplayer::replay(const QVector<StoredFrame> &frames, bool rowsOnly)
{
    for (const StoredFrame &frame : frames) {
        if (rowsOnly && !frame.row)
            continue;
        const QSharedPointer<DMMData> record = decode(frame);
        if (!record)
            continue;
        if (frame.type == 3)
            Q_EMIT updateStoreData(record);
        else
            Q_EMIT updateLiveData(record);
    }
}
