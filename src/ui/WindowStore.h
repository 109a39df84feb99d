#pragma once

#include <QObject>
#include <QString>

#include <memory>

class MyDMM;
class RecordSource;
class StoreRecordSource;
class SessionRecorder;
class SessionStore;
class StatusLine;

// The window's store: opens it, keeps a session of every connection of the link
// (SessionRecorder) and says in the window's status line when it cannot write, or which
// kept session is on show. A store that fails costs nothing else: the window goes on.
class WindowStore : public QObject
{
    Q_OBJECT
public:
    WindowStore(MyDMM *link, QObject *parent = nullptr);
    ~WindowStore() override;

    // An empty path is the default file. False (and said in the status line) when it
    // does not open.
    bool open(const QString &path);
    bool isOpen() const;
    SessionStore *store() const { return m_store.get(); }
    // The record the link announced last became a table row.
    void markRow();
    // Where the models read their keyed rows back.
    RecordSource *recordSource() const;
    // The key of the record the link announced last, 0 when it is not kept; ask before markRow.
    quint64 rowKey() const;
    qint64 currentSession() const;

    // Where the store's trouble and the session on show are told (fields "store" and
    // "session"); nothing is told without one.
    void setStatusLine(StatusLine *line);
    // A kept session on show instead of the instrument; -1 for none.
    void setSessionShown(qint64 id, const QString &text);
    qint64 sessionShown() const { return m_shown; }
    // What a test report is about: a kept session on show, else the one being recorded;
    // -1 without an open store.
    qint64 reportedSession() const;

private:
    void showStatus();

    std::unique_ptr<SessionStore> m_store;
    SessionRecorder *m_recorder;
    StoreRecordSource *m_source;
    StatusLine *m_line = nullptr;
    QString m_trouble;
    QString m_shownText;
    qint64 m_shown = -1;
};
