/*
 * Applies mode changes to the window's members, tables and chart. follow() carries out the list a
 * ModeSwitch returned, while chartFollows() answers a new record; both use showOnChart() when the
 * chart needs another series. Members holds references, so assigning to them writes the caller's
 * own variables.
 */
#include "ModeDisplay.h"

#include "ui_TemplateWindow.h"

#include "DataModel.h"
#include "DisplayPacer.h"
#include "ModelSet.h"
#include "TableViews.h"
#include "TimeChart.h"

ModeDisplay::ModeDisplay(Ui::TemplateWindow *form, ModelSet *models, TableViews *tables, TimeChart *chart,
                         DisplayPacer *pacer, const Members &members)
    : m_form(form)
    , m_models(models)
    , m_tables(tables)
    , m_chart(chart)
    , m_pacer(pacer)
    , m_members(members)
{
}

void ModeDisplay::follow(const ModeSwitch::Changes &changes, const ModeSwitch &modes)
{
    for (const ModeSwitch::Change &change : changes) {
        const bool live = change.side == ModeSwitch::Live;
        DataModel *model = live ? m_models->live(change.mode) : m_models->stored(change.mode);
        (live ? m_members.liveModel : m_members.storedModel) = model;
        // The view follows at the next refresh: binding lays the table out for all its rows.
        m_tables->bindSoon(live ? m_form->tv1 : m_form->tvStored);
        if (change.chart)
            showOnChart(change.mode, model);
    }
    // Copied even when the list is empty: a session with nothing stored can set liveShown without
    // naming a change.
    m_members.liveMode = modes.liveMode();
    m_members.storedMode = modes.storedMode();
    m_members.liveShown = modes.liveShown();
}

void ModeDisplay::chartFollows()
{
    const bool live = m_members.liveShown;
    DataModel *model = live ? m_members.liveModel : m_members.storedModel;
    // A series already on the chart needs only the redraw requested below.
    if (m_chart->series() != m_models->seriesOf(model))
        showOnChart(live ? m_members.liveMode : m_members.storedMode, model);
    m_pacer->request(DisplayPacer::Chart);
}

void ModeDisplay::showOnChart(DMMData::DataMode mode, DataModel *model)
{
    // The model must not be null, because its title goes into the axis label.
    m_chart->showSeries(m_models->seriesOf(model), DMMData::modeText(mode),
                        TimeChart::valueAxisLabel(mode, model->getMainTitle()),
                        TimeChart::isResistanceMode(mode));
    m_pacer->request(DisplayPacer::Chart);
}
