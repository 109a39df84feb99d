/*
 * Routes each record from the instrument link to the reading panel, a table model and the chart,
 * and turns toolbar, page and chart events into calls on helper objects. Mode changes take one
 * path: m_modes decides and follow() has m_modeDisplay carry the decision out, which is also how
 * m_liveModel and m_storedModel come to point at the right models. Code that adds a record
 * therefore calls follow() first. Display work is requested from m_pacer, which calls back into
 * refreshDisplay() with the parts that are due.
 */
#include "TemplateWindow.h"

#include "ui_TemplateWindow.h"

#include "ActionKeys.h"
#include "ChartMenu.h"
#include "DataModel.h"
#include "DisplayPacer.h"
#include "FileDialogs.h"
#include "LinkControl.h"
#include "ModeDisplay.h"
#include "ModeColumns.h"
#include "ModelSet.h"
#include "MyDMM.h"
#include "OptionKeys.h"
#include "ReadingPanel.h"
#include "RecordingRules.h"
#include "ReplayedSession.h"
#include "ReportDialog.h"
#include "SessionShow.h"
#include "TableExport.h"
#include "TableViews.h"
#include "TimeChart.h"
#include "WindowLook.h"
#include "WindowStatus.h"
#include "WindowStore.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QTimerEvent>
#include <qcustomplot.h>

static void initResources()
{
    // The icons live in this static library; a static library's resources must be
    // registered by hand before the form asks for them.
    Q_INIT_RESOURCE(orvanta);
}

TemplateWindow::TemplateWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , ui(new Ui::TemplateWindow)
    , m_liveMode(ModeSwitch::NoMode)
    , m_storedMode(ModeSwitch::NoMode)
    , m_options(this, {m_language, m_samplePoints, m_sampleInterval, m_recordAtTesttime, m_chartLogScale},
                QString::fromLatin1(OptionKeys::FileName))
{
    // The order is fixed: the form exists before the helpers that take it, the helpers before the
    // widgets are set up with them, and the options are loaded before the timer reads its interval
    // from them.
    initResources();
    // setupUi() also connects the on_<object>_<signal> slots by name, so renaming a slot or a form
    // object breaks the connection without a compile error. Those slots use helpers that
    // initObject() creates next; no action may fire before then.
    ui->setupUi(this);
    initObject();
    initWidget();
    initConnection();
    loadSetting();
    restartSampling();
    m_pacer->flush();
}

TemplateWindow::~TemplateWindow()
{
    // A link still open closes here, while the form its closed() reaches is still alive;
    // later, as our child, it would run dmmClosed() on a freed form.
    m_dmm->close();
    // The store was given m_dmm and the status line. Both are children of this window or its
    // helpers and still exist here, and the link has already finished closing.
    m_store.reset();
    delete ui;
    ui = nullptr;
    // The models outlive every view that shows them in the program, whose only window
    // lasts until the process ends; freeing them here keeps that true and leaks nothing.
    m_modelSet.reset();
}

void TemplateWindow::initObject()
{
    // Each helper takes pointers to earlier ones, so the order of creation matters: the models and
    // the link come before the store and the session view, and the mode display comes last. Those
    // made with this as parent are freed by Qt, the others by their unique_ptr.
    m_modelSet = std::make_unique<ModelSet>();
    m_liveModels = m_modelSet->liveModels();
    m_storedModels = m_modelSet->storedModels();
    m_panel = std::make_unique<ReadingPanel>(ui);
    m_chart = new TimeChart(ui->plot1, this);
    m_chart->setVisiblePoints(m_visiblePoints);
    // The callback uses m_panel, m_tables and m_chart. m_tables is still null at this point, so
    // nothing may ask for a refresh until the next line has run.
    m_pacer = new DisplayPacer([this](int parts) { refreshDisplay(parts); }, this);
    m_tables = new TableViews(ui, m_pacer, this);
    m_dmm = new MyDMM(this);
    m_export = new TableExport(this, m_dmm);
    m_store = std::make_unique<WindowStore>(m_dmm);
    m_modelSet->setRecordSource(m_store->recordSource());
    m_sessions = new SessionShow(ui, m_store.get(), this);
    m_link = std::make_unique<LinkControl>(ui, m_dmm, this);
    m_modeDisplay = std::make_unique<ModeDisplay>(
        ui, m_modelSet.get(), m_tables, m_chart, m_pacer,
        ModeDisplay::Members{m_liveMode, m_liveModel, m_storedMode, m_storedModel, m_liveShown});
}

void TemplateWindow::initWidget()
{
    // Sessions: the store's kept connections, opened again; Close goes after it.
    connect(m_sessions->createAction(), &QAction::triggered, this, &TemplateWindow::openSessions);
    WindowLook::apply(ui, this);
    // Must come before the first mode change: setUp() creates graph 0, and TimeChart::showSeries()
    // uses that graph without a null check.
    initPlot();

    m_tables->setUp();

    // Gives both pages a bound model before any record arrives; updateLiveData() calls
    // m_liveModel->rowCount() without a null check.
    changeLiveDataMode(DMMData::dmIR, false);
    changeStoredDataMode(DMMData::dmIR, false);
    m_plots.append(ui->plot1);

    // The lambda reads m_samplePoints at each call, so a limit changed in the options dialog is
    // seen without telling the status line.
    m_status = new WindowStatus(ui, this, m_dmm, [this] { return m_samplePoints; });
    ActionKeys::apply(ui, this);
    m_store->setStatusLine(m_status->statusLine());
}

bool TemplateWindow::openStore(const QString &path)
{
    return m_store->open(path);
}

void TemplateWindow::initConnection()
{
    connect(m_dmm, &MyDMM::updateLiveData, this, &TemplateWindow::updateLiveData);
    connect(m_dmm, &MyDMM::communicationTimeout, this, &TemplateWindow::communicationTimeout);
    connect(m_dmm, &MyDMM::opened, this, &TemplateWindow::dmmOpened);
    connect(m_dmm, &MyDMM::closed, this, &TemplateWindow::dmmClosed);
    connect(m_dmm, &MyDMM::updateStoreData, this, &TemplateWindow::updateStoreData);
    // The destructor empties m_modelSet while m_dmm, a child freed later, still exists, hence the
    // check.
    connect(m_dmm, &MyDMM::instrumentLost, this, [this] {
        if (m_modelSet)
            m_modelSet->breakLiveLines();
    });

    for (const auto &button : m_tables->storedButtons()) {
        connect(button.first, &QPushButton::clicked, this,
                qOverload<bool>(&TemplateWindow::btnStoredModeClicked));
    }
}

void TemplateWindow::initAction()
{
}

void TemplateWindow::initPlot()
{
    QCustomPlot *plot = ui->plot1;
    m_chart->setUp();

    connect(plot, &QCustomPlot::selectionChangedByUser, this,
            &TemplateWindow::plot1SelectionChangedByUser);
    connect(plot, &QCustomPlot::mousePress, this, &TemplateWindow::plot1MousePress);
    connect(plot, &QCustomPlot::mouseWheel, this, &TemplateWindow::plot1MouseWheel);
    connect(plot, &QCustomPlot::mouseMove, this, &TemplateWindow::plot1MouseMove);
    connect(plot, &QCustomPlot::mouseDoubleClick, this, &TemplateWindow::plot1MouseDoubleClick);

    // The chart's context menu (eventFilter) offers saving the chart as an image.
    plot->installEventFilter(this);
}

bool TemplateWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The type test is what makes the cast to QContextMenuEvent valid. The event is not consumed:
    // the base class returns false, so the plot still receives it.
    if (event->type() == QEvent::ContextMenu && watched->objectName() == QLatin1String("plot1")) {
        ChartMenu::exec(this, ui->actionSaveImage, m_chart->logScale(),
                        [this](bool on) { setChartLogScale(on); },
                        static_cast<QContextMenuEvent *>(event)->globalPos());
    }
    return QWidget::eventFilter(watched, event);
}

void TemplateWindow::setChartLogScale(bool on)
{
    m_chartLogScale = on;
    m_chart->setLogScale(on);
    saveSetting();
}

void TemplateWindow::timerEvent(QTimerEvent *event)
{
    // The timer records nothing itself. It marks a sample as due, and updateLiveData() clears the
    // mark when a reading passes; several ticks without a reading still count as one.
    Q_UNUSED(event)
    m_sampleDue = true;
}

void TemplateWindow::closeEvent(QCloseEvent *event)
{
    m_export->windowClosing();
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    // Closing a window does not have to destroy it, so the link is ended here and not left to the
    // destructor alone.
    m_dmm->close();
    saveSetting();
    event->accept();
}

void TemplateWindow::loadSetting()
{
    m_options.load();
    // Loading changes only the member; the chart keeps its own copy of the flag and has to be
    // told.
    m_chart->setLogScale(m_chartLogScale);
}

void TemplateWindow::saveSetting()
{
    m_options.save();
}

void TemplateWindow::on_actionOptions_triggered()
{
    if (m_options.runDialog())
        restartSampling();
    saveSetting();
}

void TemplateWindow::restartSampling()
{
    // The old timer goes first, or it would keep ticking with its id lost. Going from 1000 to 5000
    // ms, the pending mark is dropped too, so the next one comes a full 5000 ms later.
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (m_sampleInterval > 0) {
        m_sampleDue = false;
        m_timerId = startTimer(m_sampleInterval);
    }
}

void TemplateWindow::on_actionClose_triggered()
{
    close();
}

void TemplateWindow::changeLiveDataMode(DMMData::DataMode mode, bool force, bool chart)
{
    follow(m_modes.change(ModeSwitch::Live, mode, force, chart));
}

void TemplateWindow::changeStoredDataMode(DMMData::DataMode mode, bool force)
{
    follow(m_modes.change(ModeSwitch::Stored, mode, force));
}

void TemplateWindow::follow(const ModeSwitch::Changes &changes)
{
    m_modeDisplay->follow(changes, m_modes);
}

void TemplateWindow::refreshDisplay(int parts)
{
    if (parts & DisplayPacer::Panel)
        m_panel->showOffered();
    m_tables->refresh(parts, m_liveModel, m_storedModel);
    if (parts & DisplayPacer::Chart)
        m_chart->fit();
}

void TemplateWindow::on_actionStart_triggered()
{
    m_export->cancel();
    m_link->toggle([this] {
        // Back to the instrument: a session on show gives way to the new readings.
        if (m_sessions->isShown())
            leaveSession();
    });
}

void TemplateWindow::on_actionReport_triggered()
{
    ReportDialog dialog(m_modelSet->tests(), this);
    dialog.setInstrument(m_link->lastOpened());
    // A negative number means there is no stored session to report on; the dialog then has only
    // the tests of the models.
    if (m_store->reportedSession() >= 0)
        dialog.setStore(m_store->store(), m_store->reportedSession());
    dialog.exec();
}

void TemplateWindow::openSessions()
{
    const qint64 id = m_sessions->choose();
    if (id >= 0)
        showSession(id);
}

void TemplateWindow::showSession(qint64 id)
{
    // A read-only view: the instrument's link ends (its session is kept) so that nothing
    // mixes with the replayed readings.
    if (m_dmm->actived())
        m_dmm->close();
    // Checked before anything is cleared, so a session that no longer exists leaves the tables as
    // they were.
    if (!m_sessions->exists(id))
        return;
    clearAllModels();
    const ReplayedSession::Outcome shown = m_sessions->show(id, m_modelSet.get(), m_panel.get());
    follow(m_modes.sessionFilled(shown));
    // setCurrentIndex() emits currentChanged only when the index really changes. The explicit
    // sessionPageShown() below therefore runs in both cases, after any change of page.
    ui->tabWgTV->setCurrentIndex(m_liveShown ? TableViews::LivePage : TableViews::StoredPage);
    follow(m_modes.sessionPageShown(shown));
    m_tables->scrollToBottomSoon(ui->tv1);
    m_tables->scrollToBottomSoon(ui->tvStored);
}

void TemplateWindow::leaveSession()
{
    clearAllModels();
    m_sessions->leave();
    // Clearing left the chart without a series, so the page already on show is announced again, as
    // if the user had just turned to it.
    follow(m_modes.pageShown(m_tables->livePageShown() ? ModeSwitch::Live : ModeSwitch::Stored));
}

void TemplateWindow::clearAllModels()
{
    // An export works on one of these models, so it is stopped before they are emptied.
    m_export->cancel();
    m_modelSet->clear();
    resetPlot();
}

void TemplateWindow::on_actionPause_triggered(bool checked)
{
    // The timer runs on during a pause. Dropping its mark on release as well means that, with a
    // 1000 ms interval, resuming 400 ms after a tick waits the remaining 600 ms.
    m_sampleDue = false;
    m_paused = checked;
}

void TemplateWindow::on_actionClear_triggered()
{
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Clear Data"), tr("Are you sure you want to clear all data?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The question box runs its own event loop, so records may arrive and change the mode while it
    // is open. The model is looked up only now, and only that one is cleared.
    m_export->cancel();
    modelOnShow()->clear();
    resetPlot();
    m_pacer->flush();
}

DataModel *TemplateWindow::modelOnShow() const
{
    return m_tables->livePageShown() ? m_liveModel : m_storedModel;
}

void TemplateWindow::on_actionExport_triggered()
{
    // Passes the lookup instead of a pointer, so the export gets the model that is on show when it
    // asks.
    m_export->run([this] { return modelOnShow(); });
}

void TemplateWindow::on_actionSaveImage_triggered()
{
    FileDialogs::saveChart(this, m_plots.value(0));
}

void TemplateWindow::on_actionHelp_triggered()
{
    FileDialogs::openManual(m_language);
}

void TemplateWindow::updateLiveData(QSharedPointer<DMMData> data)
{
    if (!data)
        return;
    // The panel and the status line get every reading, even while paused, between samples or in an
    // unknown mode; the tests below limit only what is recorded.
    updateDataToDisplay(data);
    if (m_status)
        m_status->showTest(*data);
    // A record of no known mode has no table to go to.
    if (!ModeSwitch::isKnownMode(data->mode))
        return;

    if (!RecordingRules::sampled(m_paused, m_samplePoints, m_liveModel->rowCount(), m_sampleInterval,
                                 m_sampleDue))
        return;
    // Spent before kept() is asked, so a reading that kept() turns down uses up the sample as
    // well.
    m_sampleDue = false;

    // While the Stored page is current the reading is recorded all the same, and the
    // chart stays on the stored records; the Live page rebuilds it when it comes back.
    const bool onLivePage = m_tables->livePageShown();
    // Has to precede the insertion below: it binds m_liveModel to the mode of this record, and the
    // row would otherwise land in the previous mode's table.
    follow(m_modes.liveRecorded(data->mode, onLivePage));

    if (RecordingRules::kept(data->mode, data->testing, m_recordAtTesttime)) {
        updateLiveDataToTableView(data);
        m_store->markRow();
        if (onLivePage)
            updateDataToPlot(data);
    }
}

void TemplateWindow::updateStoreData(QSharedPointer<DMMData> data)
{
    if (!data || !ModeSwitch::isKnownMode(data->mode))
        return;
    // Stored records skip the pause, sampling and test-time rules of live ones: each one with a
    // known mode is kept and charted.
    follow(m_modes.storedArrived(data->mode));

    updateStoredDataToTableView(data);
    m_store->markRow();
    updateDataToPlot(data);

    // Comes last, so that if this turns the page, on_tabWgTV_currentChanged() finds the record
    // already in its model.
    m_tables->bringStoredForward(static_cast<DMMData::DataMode>(data->mode));
}

void TemplateWindow::communicationTimeout()
{
    m_link->tellTimeout();
}

void TemplateWindow::dmmOpened()
{
    m_link->showOpen(true);
}

void TemplateWindow::dmmClosed()
{
    m_link->showOpen(false);
}

void TemplateWindow::plot1SelectionChangedByUser()
{
    m_chart->selectionChanged();
    // The chart deletes its tracer items and makes new ones at each selection change, so these
    // copies must be fetched again every time or they would dangle.
    m_selectedGraph = m_chart->selectedGraph();
    m_tracer = m_chart->tracer();
    m_tracerText = m_chart->tracerText();
}

void TemplateWindow::plot1MousePress(QMouseEvent *event)
{
    // QCustomPlot emits this signal before it handles the press itself, so the axes chosen here
    // already apply to the drag that starts now. The wheel handler relies on the same order.
    Q_UNUSED(event)
    m_chart->narrowDrag();
}

void TemplateWindow::plot1MouseWheel(QWheelEvent *event)
{
    Q_UNUSED(event)
    m_chart->narrowZoom();
}

void TemplateWindow::plot1MouseMove(QMouseEvent *event)
{
    m_chart->moveTracer(event->pos().x(), modelOnShow());
}

void TemplateWindow::plot1MouseDoubleClick(QMouseEvent *event)
{
    // Fits the axes again, which undoes any drag or zoom.
    Q_UNUSED(event)
    updatePlot1();
}

void TemplateWindow::getUsefulAxes(Qt::Orientations &orientations, QList<QCPAxis *> &axes)
{
    m_chart->usefulAxes(orientations, axes);
}

void TemplateWindow::btnStoredModeClicked(bool checked)
{
    Q_UNUSED(checked)
    QObject *button = sender();
    if (!button)
        return;
    // Each button carries its mode in this dynamic property; a sender without it is ignored.
    const QVariant mode = button->property("StoredMode");
    if (!mode.isValid())
        return;
    changeStoredDataMode(static_cast<DMMData::DataMode>(mode.toInt()), false);
    m_pacer->flush();
}

void TemplateWindow::btnStoredModeClicked()
{
    btnStoredModeClicked(false);
}

void TemplateWindow::on_tabWgTV_currentChanged(int index)
{
    // Also runs when code turns the page. Any other index, such as -1 for no page, changes no
    // mode.
    if (index == TableViews::LivePage)
        follow(m_modes.pageShown(ModeSwitch::Live));
    else if (index == TableViews::StoredPage)
        follow(m_modes.pageShown(ModeSwitch::Stored));
    m_pacer->flush();
}

void TemplateWindow::updateDataToDisplay(QSharedPointer<DMMData> data)
{
    if (m_panel->offer(data))
        m_pacer->request(DisplayPacer::Panel);
}

void TemplateWindow::updateLiveDataToTableView(QSharedPointer<DMMData> data)
{
    m_tables->hold(ui->tv1);
    m_liveModel->addData(data, m_store->rowKey());
    m_tables->scrollToBottomSoon(ui->tv1);
}

void TemplateWindow::updateStoredDataToTableView(QSharedPointer<DMMData> data)
{
    m_tables->hold(ui->tvStored);
    m_storedModel->addData(data, m_store->rowKey());
    m_tables->scrollToBottomSoon(ui->tvStored);
}

double TemplateWindow::getUnitMul(const QString &unit)
{
    return ModeColumns::unitToMegohms(unit);
}

void TemplateWindow::addDataToPlot(QSharedPointer<DMMData> data, QCPGraph *graph)
{
    // The series of each model gathers its points as rows arrive (ChartSeries); a record
    // given here for another graph is plotted directly.
    if (!data || !graph || graph == m_chart->graph())
        return;
    const ModeColumns *table = ModeColumns::of(data->mode);
    if (table && table->holds(data.data()))
        graph->addData(QCPAxisTickerDateTime::dateTimeToKey(data->dateTime),
                       table->plotValue(*data));
}

void TemplateWindow::updateDataToPlot(QSharedPointer<DMMData> data)
{
    Q_UNUSED(data)
    // The record went into the bound model, whose series holds its point by now.
    m_modeDisplay->chartFollows();
}

void TemplateWindow::updatePlot1()
{
    m_chart->fit();
}

void TemplateWindow::resetPlot()
{
    // clear() detaches the series but leaves the points of graph 0 in place. The requested chart
    // refresh ends in fit(), whose drawSeries() finds no series and empties the graph.
    m_chart->clear();
    m_pacer->request(DisplayPacer::Chart);
}
