#pragma once

#include "ModeSwitch.h"

class DataModel;
class DisplayPacer;
class ModelSet;
class TableViews;
class TimeChart;

namespace Ui {
class TemplateWindow;
}

// The mode switch's changes carried out: a table's view follows the model of its new mode
// at the next refresh, and the chart is handed that model's series, kept ready, so a
// change costs the same whatever the number of rows. The window's mode members are kept
// in step here; they stay the window's, where recording, export and the tracer read them.
class ModeDisplay
{
public:
    struct Members
    {
        DMMData::DataMode &liveMode;
        DataModel *&liveModel;
        DMMData::DataMode &storedMode;
        DataModel *&storedModel;
        bool &liveShown;
    };

    ModeDisplay(Ui::TemplateWindow *form, ModelSet *models, TableViews *tables, TimeChart *chart,
                DisplayPacer *pacer, const Members &members);

    void follow(const ModeSwitch::Changes &changes, const ModeSwitch &modes);
    // A record went into a bound model: the chart shows the series of the side it last
    // showed (at start the stored IR series, while live IR readings are recorded).
    void chartFollows();

private:
    void showOnChart(DMMData::DataMode mode, DataModel *model);

    Ui::TemplateWindow *m_form;
    ModelSet *m_models;
    TableViews *m_tables;
    TimeChart *m_chart;
    DisplayPacer *m_pacer;
    Members m_members;
};
