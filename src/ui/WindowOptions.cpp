/*
 * Copies the window's options between the member references and a WindowSettings::Values, in both
 * directions. values() gathers them for saving and for the dialog, take() hands them back after
 * loading and after an accepted dialog, so an option has to appear in both. Geometry stays outside
 * that pair and passes directly between the window and the settings.
 */
#include "WindowOptions.h"

#include <QWidget>

WindowOptions::WindowOptions(QWidget *window, const Members &members, const QString &fileName)
    : m_window(window), m_members(members), m_settings(fileName)
{
}

void WindowOptions::load()
{
    const WindowSettings::Values values = m_settings.load();
    m_window->restoreGeometry(values.geometry);
    take(values);
}

void WindowOptions::save()
{
    // values() leaves geometry empty; without the next line the stored geometry would be
    // overwritten with nothing.
    WindowSettings::Values current = values();
    current.geometry = m_window->saveGeometry();
    m_settings.save(current);
}

bool WindowOptions::runDialog()
{
    // Options without a widget, such as chartLogScale, return through take() unchanged because the
    // dialog starts from the members.
    WindowSettings::Values chosen = values();
    if (!WindowSettings::runDialog(&chosen))
        return false;
    take(chosen);
    return true;
}

WindowSettings::Values WindowOptions::values() const
{
    WindowSettings::Values values;
    values.language = m_members.language;
    values.samplePoints = m_members.samplePoints;
    values.sampleInterval = m_members.sampleInterval;
    values.recordAtTesttime = m_members.recordAtTesttime;
    values.chartLogScale = m_members.chartLogScale;
    return values;
}

void WindowOptions::take(const WindowSettings::Values &values)
{
    m_members.language = values.language;
    m_members.samplePoints = values.samplePoints;
    m_members.sampleInterval = values.sampleInterval;
    m_members.recordAtTesttime = values.recordAtTesttime;
    m_members.chartLogScale = values.chartLogScale;
}
