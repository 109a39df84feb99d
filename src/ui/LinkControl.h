#pragma once

#include <QString>

#include <functional>

class MyDMM;
class QWidget;

namespace Ui {
class TemplateWindow;
}

// The Start action and the link behind it: closes an open link or opens the chosen
// instrument, tells the operator why an open failed or the line went quiet, and shows
// Start checked only while a link is open.
class LinkControl
{
public:
    LinkControl(Ui::TemplateWindow *form, MyDMM *link, QWidget *window);

    // Start pressed. beforeOpen runs once an instrument is chosen, before it opens.
    // The path opened, or empty (closed, nothing chosen, or the open failed and was told).
    QString toggle(const std::function<void()> &beforeOpen);
    // The instrument opened last, named in a test report; empty before the first.
    QString lastOpened() const { return m_lastOpened; }
    void tellTimeout();
    void showOpen(bool open);

private:
    Ui::TemplateWindow *m_form;
    MyDMM *m_link;
    QWidget *m_window;
    QString m_lastOpened;
};
