#pragma once

#include "DMMData.h"
#include "ModeSwitch.h"
#include "WindowOptions.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <memory>

class DataModel;
class DisplayPacer;
class LinkControl;
class ModeDisplay;
class ModelSet;
class ReadingPanel;
class SessionShow;
class TableExport;
class TableViews;
class TimeChart;
class WindowStatus;
class WindowStore;
class MyDMM;
class QCPAxis;
class QCPGraph;
class QCPItemText;
class QCPItemTracer;
class QCustomPlot;
class QMouseEvent;
class QWheelEvent;

namespace Ui {
class TemplateWindow;
}

// The program's only window: toolbar, reading panel, live and stored tables, time chart.
// Owns the instrument link and one live and one stored table model per mode. It decides
// what happens to each record; the panel (ReadingPanel), the chart (TimeChart), the models
// (ModelSet), the mode changes (ModeSwitch, ModeDisplay) and the options (WindowOptions)
// do the work.
class TemplateWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~TemplateWindow() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Keeps every connection of the link as a session in the store at `path` (the default
    // file when empty). Without it the window records into its tables only.
    bool openStore(const QString &path = QString());

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    // Toolbar and context-menu actions, connected by name by the form.
    void on_actionStart_triggered();
    void on_actionPause_triggered(bool checked);
    void on_actionOptions_triggered();
    void on_actionClear_triggered();
    void on_actionExport_triggered();
    void on_actionClose_triggered();
    void on_actionSaveImage_triggered();
    void on_actionHelp_triggered();
    void on_actionReport_triggered();
    void openSessions();

    // The instrument link.
    void updateLiveData(QSharedPointer<DMMData> data);
    void updateStoreData(QSharedPointer<DMMData> data);
    void communicationTimeout();
    void dmmOpened();
    void dmmClosed();

    // The time chart.
    void plot1SelectionChangedByUser();
    void plot1MousePress(QMouseEvent *event);
    void plot1MouseWheel(QWheelEvent *event);
    void plot1MouseMove(QMouseEvent *event);
    void plot1MouseDoubleClick(QMouseEvent *event);

    // Stored-mode buttons and the Live/Stored pages.
    void btnStoredModeClicked(bool checked);
    void btnStoredModeClicked();
    void on_tabWgTV_currentChanged(int index);

private:
    void initObject();
    void initWidget();
    void initConnection();
    void initAction();
    void initPlot();

    void loadSetting();
    void saveSetting();
    // From the chart's context menu; remembered at once.
    void setChartLogScale(bool on);
    // The sampling timer (re)started with the interval of the options, or none for 0.
    void restartSampling();

    // chart: the chart shows the mode's model too (not while the Stored page is current).
    void changeLiveDataMode(DMMData::DataMode mode, bool force, bool chart = true);
    void changeStoredDataMode(DMMData::DataMode mode, bool force);
    // Binds and charts what the mode switch decided (ModeDisplay); the mode members follow.
    void follow(const ModeSwitch::Changes &changes);

    // A kept session decoded again into the tables and the chart, read-only until Start.
    void showSession(qint64 id);
    void leaveSession();
    void clearAllModels();
    // The bound model of the page on show: what Clear, Export and the tracer work on.
    DataModel *modelOnShow() const;

    void updateDataToDisplay(QSharedPointer<DMMData> data);
    void updateLiveDataToTableView(QSharedPointer<DMMData> data);
    void updateStoredDataToTableView(QSharedPointer<DMMData> data);
    // What the pacer found due: panel, table bindings and scrolling, chart fit and redraw.
    void refreshDisplay(int parts);
    void addDataToPlot(QSharedPointer<DMMData> data, QCPGraph *graph);
    void updateDataToPlot(QSharedPointer<DMMData> data);
    void updatePlot1();
    void resetPlot();
    void getUsefulAxes(Qt::Orientations &orientations, QList<QCPAxis *> &axes);
    // Factor that brings a resistance in the given unit to megohms.
    static double getUnitMul(const QString &unit);

    Ui::TemplateWindow *ui;
    MyDMM *m_dmm = nullptr;
    QList<DataModel *> m_liveModels;
    QList<QCustomPlot *> m_plots;
    DMMData::DataMode m_liveMode;
    DataModel *m_liveModel = nullptr;
    DMMData::DataMode m_storedMode;
    QList<DataModel *> m_storedModels;
    DataModel *m_storedModel = nullptr;
    int m_samplePoints = -1;
    int m_sampleInterval = 0;
    QString m_language;
    bool m_recordAtTesttime = false;
    bool m_paused = false;
    bool m_sampleDue = false;
    int m_timerId = 0;
    QCPGraph *m_selectedGraph = nullptr;
    QCPItemTracer *m_tracer = nullptr;
    QCPItemText *m_tracerText = nullptr;
    double m_visiblePoints = 100.0;
    bool m_liveShown = true;
    // Decides the mode changes; the five mode members above are kept in step with it.
    ModeSwitch m_modes;

    std::unique_ptr<ModelSet> m_modelSet;
    std::unique_ptr<WindowStore> m_store;
    bool m_chartLogScale = false;
    std::unique_ptr<ReadingPanel> m_panel;
    TimeChart *m_chart = nullptr;
    // Status line, lost-instrument banner (child of this window).
    WindowStatus *m_status = nullptr;
    WindowOptions m_options;
    DisplayPacer *m_pacer = nullptr;
    TableExport *m_export = nullptr;
    // The two tables, their pages and the stored-mode buttons.
    TableViews *m_tables = nullptr;
    // The Sessions action and a kept session on show.
    SessionShow *m_sessions = nullptr;
    // The Start action's open and close of the link.
    std::unique_ptr<LinkControl> m_link;
    // Carries out the mode changes on the tables and the chart.
    std::unique_ptr<ModeDisplay> m_modeDisplay;
};
