#pragma once

#include "DMMData.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>

class DataModel;
class DisplayPacer;
class QPushButton;
class QTableView;
class QWidget;

namespace Ui {
class TemplateWindow;
}

// The window's two tables and the Live/Stored pages around them: which model each view
// shows, the stored-mode buttons, and the paced refresh of the views. Between refreshes a
// view that gains rows is held still; the refresh binds it to its model and scrolls it to
// its newest row.
class TableViews : public QObject
{
    Q_OBJECT
public:
    enum Page { LivePage = 0, StoredPage = 1 };

    TableViews(Ui::TemplateWindow *form, DisplayPacer *pacer, QObject *parent = nullptr);

    // Row headers, cell painting, the live header's look and the mode each stored button
    // selects.
    void setUp();
    // The stored-mode buttons and the mode each selects.
    QList<QPair<QPushButton *, DMMData::DataMode>> storedButtons() const;

    bool livePageShown() const;
    // The Stored page comes forward without its page-change handler, which would rebuild
    // the chart, and the mode's button shows checked.
    void bringStoredForward(DMMData::DataMode mode);

    // The view follows its model at the next refresh: binding lays the table out for all
    // its rows.
    void bindSoon(QTableView *view);
    // Each new row would lay the table out and repaint the rows, their header and the
    // scroll bars; between refreshes they wait for the next one.
    void hold(QTableView *view);
    void scrollToBottomSoon(QTableView *view);
    // The tables' part of a paced refresh: the models the two views are to show.
    void refresh(int parts, DataModel *live, DataModel *stored);

private:
    void show(QTableView *view, DataModel *model);
    int partOf(const QTableView *view) const;
    static QList<QWidget *> heldParts(QTableView *view);

    Ui::TemplateWindow *m_form;
    DisplayPacer *m_pacer;
    // Tables waiting to be scrolled to their newest row.
    QSet<QTableView *> m_scrollPending;
    // Tables whose layout waits for the refresh.
    QSet<QTableView *> m_layoutHeld;
};
