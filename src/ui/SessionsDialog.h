#pragma once

#include "SessionInfo.h"

#include <QDialog>
#include <QVector>

class QPushButton;
class QTableWidget;
class SessionStore;

// The sessions kept in the store: start, duration, instrument, rows per mode and the
// operator's note (edited in place). Open closes the dialog with the session chosen;
// Delete asks first; Export writes the session's rows to a file.
class SessionsDialog : public QDialog
{
    Q_OBJECT
public:
    SessionsDialog(SessionStore *store, QWidget *parent = nullptr);

    // The session Open chose, -1 when none.
    qint64 chosenSession() const { return m_chosen; }

    // "IR 3, PI 12": the rows a session kept per mode.
    static QString rowsText(const SessionInfo &session);
    static QString durationText(const SessionInfo &session);

private:
    void reload();
    qint64 selectedSession() const;
    void selectionChanged();
    void openSelected();
    void deleteSelected();
    void exportSelected();

    SessionStore *m_store;
    QVector<SessionInfo> m_sessions;
    QTableWidget *m_table;
    QPushButton *m_open;
    QPushButton *m_delete;
    QPushButton *m_export;
    qint64 m_chosen = -1;
    bool m_loading = false;
};
