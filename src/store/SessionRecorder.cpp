/*
 * The link's signals drive the store: opening begins a session, each accepted frame is appended,
 * and closing ends the session. m_lastSeq carries the newest frame's number from the append to
 * lastKey() and markRow(), so both refer to that frame only until the next one arrives. A caller
 * that needs the key asks for it before markRow(), which clears the number.
 */
#include "SessionRecorder.h"

#include "HIDDevice.h"
#include "MyDMM.h"
#include "SessionStore.h"
#include "StoreRecordSource.h"

#include <QDateTime>

SessionRecorder::SessionRecorder(SessionStore *store, MyDMM *link, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_link(link)
{
    connect(link, &MyDMM::opened, this, &SessionRecorder::linkOpened);
    connect(link, &MyDMM::closed, this, &SessionRecorder::linkClosed);
    connect(link, &MyDMM::frameAccepted, this, [this](const QByteArray &frame, qint64 receivedMs) {
        m_lastSeq = m_recording ? m_store->appendFrame(frame, receivedMs) : 0;
    });
    // The link stays open while its instrument is away, so the session simply goes on.
    connect(link, &MyDMM::instrumentLost, this, [this] {
        if (m_recording)
            m_store->recordLinkLost(QDateTime::currentMSecsSinceEpoch());
    });
    connect(link, &MyDMM::instrumentReturned, this, [this] {
        if (m_recording)
            m_store->recordLinkReturned(QDateTime::currentMSecsSinceEpoch());
    });
}

void SessionRecorder::markRow()
{
    if (m_recording && m_lastSeq > 0)
        m_store->markRow(m_lastSeq);
    // One frame, one record: a second call for it changes nothing.
    m_lastSeq = 0;
}

quint64 SessionRecorder::lastKey() const
{
    return m_recording && m_lastSeq > 0 ? StoreRecordSource::keyOf(m_store->currentSession(), m_lastSeq) : 0;
}

qint64 SessionRecorder::currentSession() const
{
    return m_recording ? m_store->currentSession() : -1;
}

void SessionRecorder::linkOpened()
{
    // opened() comes twice per connection.
    if (m_recording || !m_store->isOpen())
        return;
    const HIDDevInfo info = m_link->device()->deviceInfo();
    // After a refusal m_recording stays false, so the connection's second opened() tries again and
    // can emit refused() again.
    m_recording = m_store->beginSession(info.path, info.serialNumber) >= 0;
    if (!m_recording)
        emit refused(m_store->errorString());
}

void SessionRecorder::linkClosed()
{
    if (!m_recording)
        return;
    // Both are cleared so that a late markRow() cannot mark a frame of the ended session.
    m_recording = false;
    m_lastSeq = 0;
    m_store->endSession();
}
