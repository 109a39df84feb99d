#pragma once

#include "ReplayedSession.h"

#include <QObject>

class ModelSet;
class QAction;
class QWidget;
class ReadingPanel;
class WindowStore;

namespace Ui {
class TemplateWindow;
}

// A kept session on show instead of the instrument: the Sessions action and its dialog,
// the session's readings decoded again into the models, the status line naming it, and
// Pause and Clear, which a read-only view does not offer. Which page and mode show it
// stays the window's choice, since it owns the mode state.
class SessionShow : public QObject
{
    Q_OBJECT
public:
    SessionShow(Ui::TemplateWindow *form, WindowStore *store, QWidget *window);

    // The Sessions action (Ctrl+O), in the window and on the main toolbar.
    QAction *createAction();
    // The session chosen in the Sessions dialog, or -1; without a store the operator is told.
    qint64 choose();
    bool exists(qint64 id) const;
    bool isShown() const;
    // Fills the models and the panel with the session and shows it read-only.
    ReplayedSession::Outcome show(qint64 id, ModelSet *models, ReadingPanel *panel);
    // Back to the instrument: the status line forgets the session, Pause and Clear return.
    void leave();

private:
    Ui::TemplateWindow *m_form;
    WindowStore *m_store;
    QWidget *m_window;
};
