/*
 * Puts a kept session on show in place of the live view and takes it off again. choose() yields an
 * id, show() replays it into the models and marks it as shown, and leave() undoes the mark and the
 * disabled actions. The shown id is kept in WindowStore alone, where isShown() reads it, so there
 * is no second flag to hold in step.
 */
#include "SessionShow.h"

#include "ui_TemplateWindow.h"

#include "SessionStore.h"
#include "SessionsDialog.h"
#include "WindowStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>

SessionShow::SessionShow(Ui::TemplateWindow *form, WindowStore *store, QWidget *window)
    : QObject(window)
    , m_form(form)
    , m_store(store)
    , m_window(window)
{
}

QAction *SessionShow::createAction()
{
    auto *sessions = new QAction(QIcon(QStringLiteral(":/images/sessions.png")),
                                 QCoreApplication::translate("TemplateWindow", "Sessions"), m_window);
    sessions->setObjectName(QStringLiteral("actionSessions"));
    sessions->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_O));
    sessions->setToolTip(QCoreApplication::translate("TemplateWindow", "Sessions kept in the store (%1)")
                             .arg(sessions->shortcut().toString(QKeySequence::NativeText)));
    // Added to the window as well as the toolbar, so the shortcut still works while the toolbar is
    // hidden.
    m_window->addAction(sessions);
    m_form->toolBarMain->addAction(sessions);
    return sessions;
}

qint64 SessionShow::choose()
{
    if (!m_store->isOpen()) {
        QMessageBox::information(
            m_window, QString(),
            QCoreApplication::translate("TemplateWindow", "No store is open, so there are no sessions."));
        // The same -1 stands for no store and for a cancelled dialog, so callers need a single
        // test.
        return -1;
    }
    SessionsDialog dialog(m_store->store(), m_window);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.chosenSession();
}

bool SessionShow::exists(qint64 id) const
{
    // isOpen() comes first, so the store is asked for the session only when it is open.
    return m_store->isOpen() && m_store->store()->session(id).isValid();
}

bool SessionShow::isShown() const
{
    return m_store->sessionShown() >= 0;
}

ReplayedSession::Outcome SessionShow::show(qint64 id, ModelSet *models, ReadingPanel *panel)
{
    // Fetched for its start time in the status text. The id is not checked here; exists() answers
    // that beforehand.
    const SessionInfo session = m_store->store()->session(id);
    const ReplayedSession::Outcome shown = ReplayedSession::fill(m_store->store(), id, models, panel);
    m_store->setSessionShown(
        id, QCoreApplication::translate("TemplateWindow",
                                        "Session %1 of %2 on show (read-only); Start goes back to the instrument.")
                .arg(id)
                .arg(QDateTime::fromMSecsSinceEpoch(session.startedMs)
                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    m_form->actionPause->setEnabled(false);
    m_form->actionClear->setEnabled(false);
    return shown;
}

void SessionShow::leave()
{
    // -1 is below the ids isShown() accepts, so it reports no session from here on.
    m_store->setSessionShown(-1, QString());
    m_form->actionPause->setEnabled(true);
    m_form->actionClear->setEnabled(true);
}
