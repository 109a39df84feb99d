/*
 * Owns the store with the recorder and the record source built on it, and turns their state into
 * two status-line fields. A store failure, a recorder refusal and an unsuccessful open() all set
 * m_trouble; recovery or a successful open() clears it. Trouble and the shown session's text are
 * remembered, so showStatus() can draw both fields anew after each change, or when a status line
 * is set later.
 */
#include "WindowStore.h"

#include "SessionRecorder.h"
#include "SessionStore.h"
#include "StatusLine.h"
#include "StoreRecordSource.h"

#include <QCoreApplication>

namespace {

QString cannotWrite(const QString &message)
{
    return QCoreApplication::translate("SessionStore", "The store cannot be written: %1").arg(message);
}

} // namespace

WindowStore::WindowStore(MyDMM *link, QObject *parent)
    : QObject(parent)
    , m_store(std::make_unique<SessionStore>())
    , m_recorder(new SessionRecorder(m_store.get(), link, this))
    , m_source(new StoreRecordSource(m_store.get(), this))
{
    connect(m_store.get(), &SessionStore::failed, this, [this](const QString &message) {
        m_trouble = cannotWrite(message);
        showStatus();
    });
    connect(m_store.get(), &SessionStore::recovered, this, [this] {
        m_trouble.clear();
        showStatus();
    });
    connect(m_recorder, &SessionRecorder::refused, this, [this](const QString &message) {
        m_trouble = cannotWrite(message);
        showStatus();
    });
}

// Recorder and source are children of this object, but the QObject base would delete them only
// after the m_store member was gone. Deleting them here keeps the store pointer they were given
// valid for their whole life.
WindowStore::~WindowStore()
{
    // The recorder goes first: the store's session ends, and its last frames are written,
    // in the store's own destructor.
    delete m_recorder;
    m_recorder = nullptr;
    delete m_source;
    m_source = nullptr;
    m_store.reset();
}

bool WindowStore::open(const QString &path)
{
    const bool ok = m_store->open(path);
    if (ok)
        m_trouble.clear();
    else
        m_trouble = cannotWrite(m_store->errorString());
    showStatus();
    return ok;
}

void WindowStore::setStatusLine(StatusLine *line)
{
    m_line = line;
    showStatus();
}

bool WindowStore::isOpen() const
{
    return m_store->isOpen();
}

void WindowStore::markRow()
{
    m_recorder->markRow();
}

RecordSource *WindowStore::recordSource() const
{
    return m_source;
}

quint64 WindowStore::rowKey() const
{
    return m_recorder->lastKey();
}

qint64 WindowStore::currentSession() const
{
    return m_recorder->currentSession();
}

// With session 7 on show while 12 is being recorded the result is 7; with none on show it is 12. A
// closed store gives -1 even if a shown id is still set.
qint64 WindowStore::reportedSession() const
{
    if (!isOpen())
        return -1;
    return m_shown >= 0 ? m_shown : currentSession();
}

void WindowStore::setSessionShown(qint64 id, const QString &text)
{
    m_shown = id;
    // A negative id drops the text as well, which makes showStatus() clear the session field.
    m_shownText = id >= 0 ? text : QString();
    showStatus();
}

void WindowStore::showStatus()
{
    if (!m_line)
        return;
    if (m_shownText.isEmpty())
        m_line->clearField(QStringLiteral("session"));
    else
        m_line->setField(QStringLiteral("session"), m_shownText, StatusLine::Tone::Warning);
    if (m_trouble.isEmpty())
        m_line->clearField(QStringLiteral("store"));
    else
        m_line->setField(QStringLiteral("store"), m_trouble, StatusLine::Tone::Alarm);
}
