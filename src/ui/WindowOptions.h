#pragma once

#include "WindowSettings.h"

#include <QString>

class QWidget;

// The window's options between its members and options.ini: read at start with the
// window's geometry, written back on close and after the options dialog, which starts
// from the members and gives them the operator's choices. The members stay the window's,
// where recording and the chart read them.
class WindowOptions
{
public:
    struct Members
    {
        QString &language;
        int &samplePoints;
        int &sampleInterval;
        bool &recordAtTesttime;
        bool &chartLogScale;
    };

    WindowOptions(QWidget *window, const Members &members, const QString &fileName);

    void load();
    void save();
    // True when the operator accepted the dialog; the members then hold the choices.
    bool runDialog();

private:
    WindowSettings::Values values() const;
    void take(const WindowSettings::Values &values);

    QWidget *m_window;
    Members m_members;
    WindowSettings m_settings;
};
