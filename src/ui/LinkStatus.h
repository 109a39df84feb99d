#pragma once

#include <QObject>
#include <QString>
#include <QTime>

class MyDMM;

// What the operator is told about the instrument link: connected to which device, lost
// and waiting for it since when, reconnected, or not connected; and how many reports the
// transport had to drop. Follows the link's signals; the window shows it.
class LinkStatus : public QObject
{
    Q_OBJECT
public:
    enum class State { NotConnected, Connected, Lost, Reconnected };

    explicit LinkStatus(MyDMM *link, QObject *parent = nullptr);

    State state() const { return m_state; }
    bool isLost() const { return m_state == State::Lost; }
    // The device as the operator knows it: its serial number, else its path.
    QString device() const { return m_device; }
    QString devicePath() const { return m_path; }
    QTime lostSince() const { return m_lostSince; }
    QTime returnedAt() const { return m_returnedAt; }
    quint64 droppedReports() const { return m_dropped; }

    // The status line's texts.
    QString connectionText() const;
    QString connectionToolTip() const;
    QString droppedText() const;
    // The banner over the panel while the instrument is lost.
    static QString lostBanner();

Q_SIGNALS:
    void changed();

private:
    void opened();
    void closed();
    void lost();
    void returned();
    void dropped(quint64 total);
    void takeDevice();

    MyDMM *m_link;
    State m_state = State::NotConnected;
    QString m_device;
    QString m_path;
    QTime m_lostSince;
    QTime m_returnedAt;
    quint64 m_dropped = 0;
};
