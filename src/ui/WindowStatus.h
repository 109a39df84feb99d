#pragma once

#include <QObject>
#include <QTimer>

#include "TestProgress.h"

#include <functional>

class DMMData;
class LinkStatus;
class MyDMM;
class QLabel;
class QWidget;
class StatusLine;

namespace Ui {
class TemplateWindow;
}

// What the window tells the operator about the link and the recording: the status line
// at its bottom (connection, paused, rows recorded, sample limit, dropped reports), and
// while the instrument is lost a banner over the reading panel, with the testing lamp
// put out: the panel then shows the last readings, not a test in progress.
class WindowStatus : public QObject
{
    Q_OBJECT
public:
    // samplePoints: the window's current limit of live rows, -1 for none.
    WindowStatus(Ui::TemplateWindow *form, QWidget *window, MyDMM *link,
                 std::function<int()> samplePoints);

    StatusLine *statusLine() const { return m_line; }
    LinkStatus *linkStatus() const { return m_link; }
    QLabel *banner() const { return m_banner; }

    // Recording fields now rather than at the next refresh (after Clear, a mode change).
    void refresh();

    // Elapsed and set time with a bar while a timed test runs; gone otherwise.
    void showTest(const DMMData &reading);
    void clearTest();

    static const QString TestField;

private:
    void linkChanged();

    Ui::TemplateWindow *m_form;
    StatusLine *m_line;
    LinkStatus *m_link;
    QLabel *m_banner;
    std::function<int()> m_samplePoints;
    QTimer m_refresh;
    TestProgress m_test;
    bool m_testShown = false;
};
