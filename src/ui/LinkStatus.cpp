/*
 * Turns the link's signals into one state, the device's identity, two clock times and a drop
 * count, and builds the operator's texts from them. A signal handler stores what it learned before
 * it emits changed(), so a listener that reads the texts on that signal gets the new values. The
 * text functions only read these members.
 */
#include "LinkStatus.h"

#include "HIDDevice.h"
#include "MyDMM.h"

#include <QCoreApplication>


LinkStatus::LinkStatus(MyDMM *link, QObject *parent) : QObject(parent), m_link(link)
{
    connect(link, &MyDMM::opened, this, &LinkStatus::opened);
    connect(link, &MyDMM::closed, this, &LinkStatus::closed);
    connect(link, &MyDMM::instrumentLost, this, &LinkStatus::lost);
    connect(link, &MyDMM::instrumentReturned, this, &LinkStatus::returned);
    connect(link, &MyDMM::reportsDropped, this, &LinkStatus::dropped);
}

void LinkStatus::takeDevice()
{
    // Copied here so that the texts can name the device later without asking the link. With an
    // empty serial number the path serves as the name too.
    const HIDDevInfo info = m_link->device()->deviceInfo();
    m_path = info.path;
    m_device = info.serialNumber.isEmpty() ? info.path : info.serialNumber;
}

void LinkStatus::opened()
{
    // The link says so twice per open; the second changes nothing.
    if (m_state == State::Connected)
        return;
    takeDevice();
    m_state = State::Connected;
    // A new open counts from zero, while returned() leaves the count standing.
    m_dropped = 0;
    emit changed();
}

void LinkStatus::closed()
{
    if (m_state == State::NotConnected)
        return;
    m_state = State::NotConnected;
    emit changed();
}

void LinkStatus::lost()
{
    // While actived() is false the signal is ignored, so it cannot turn NotConnected into Lost.
    if (!m_link->actived())
        return;
    m_state = State::Lost;
    m_lostSince = QTime::currentTime();
    emit changed();
}

void LinkStatus::returned()
{
    if (!m_link->actived())
        return;
    // Read again because the instrument may come back under another path.
    takeDevice();
    m_state = State::Reconnected;
    m_returnedAt = QTime::currentTime();
    emit changed();
}

void LinkStatus::dropped(quint64 total)
{
    // The signal carries a total, so it replaces the count: 3 followed by 5 shows 5, not 8.
    m_dropped = total;
    emit changed();
}

QString LinkStatus::connectionText() const
{
    const QString format = QStringLiteral("HH:mm:ss");
    switch (m_state) {
    case State::NotConnected: return QCoreApplication::translate("LinkStatus", "Not connected");
    case State::Connected: return QCoreApplication::translate("LinkStatus", "Connected to %1").arg(m_device);
    case State::Lost:
        return QCoreApplication::translate("LinkStatus", "Instrument lost, waiting for it since %1")
            .arg(m_lostSince.toString(format));
    case State::Reconnected:
        return QCoreApplication::translate("LinkStatus", "Reconnected to %1 at %2")
            .arg(m_device, m_returnedAt.toString(format));
    }
    return QString();
}

QString LinkStatus::connectionToolTip() const
{
    if (m_state == State::NotConnected)
        return QString();
    return QCoreApplication::translate("LinkStatus", "Device: %1").arg(m_path);
}

QString LinkStatus::droppedText() const
{
    if (m_dropped == 0)
        return QString();
    return QCoreApplication::translate("LinkStatus", "%1 reports dropped: the program fell behind the instrument")
        .arg(m_dropped);
}

QString LinkStatus::lostBanner()
{
    return QCoreApplication::translate("LinkStatus",
                                       "Instrument disconnected: the readings shown are the last received");
}
