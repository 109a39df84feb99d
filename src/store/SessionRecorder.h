#pragma once

#include <QObject>
#include <QString>

class MyDMM;
class SessionStore;

// Keeps what a link receives in a store: a session from open to close, continued across a
// lost and returned instrument, every good frame in arrival order. The owner of the
// recording rules says which records became table rows (markRow), right after the link
// announced them; the link announces a frame just before its record.
//
// Without an open store it records nothing and the link works as before.
class SessionRecorder : public QObject
{
    Q_OBJECT
public:
    SessionRecorder(SessionStore *store, MyDMM *link, QObject *parent = nullptr);

    // The record the link announced last became a table row.
    void markRow();
    // The key (StoreRecordSource) of the record the link announced last, 0 when it is not
    // being kept; valid until markRow.
    quint64 lastKey() const;
    // The session being written, -1 for none.
    qint64 currentSession() const;

Q_SIGNALS:
    // A session could not be begun (the store cannot write); the link goes on without one.
    void refused(const QString &message);

private:
    void linkOpened();
    void linkClosed();

    SessionStore *m_store;
    MyDMM *m_link;
    qint64 m_lastSeq = 0;
    bool m_recording = false;
};
