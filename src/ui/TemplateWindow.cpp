#include "TemplateWindow.h"

#include "ui_TemplateWindow.h"

#include "ChartImage.h"
#include "DataModel.h"
#include "DataModelCAP.h"
#include "DataModelCOMP.h"
#include "DataModelDAR.h"
#include "DataModelIR.h"
#include "DataModelPI.h"
#include "DataModelRES.h"
#include "DataModelStoredCAP.h"
#include "DataModelStoredCOMP.h"
#include "DataModelStoredDAR.h"
#include "DataModelStoredIR.h"
#include "DataModelStoredPI.h"
#include "DataModelStoredRES.h"
#include "DataModelStoredTime.h"
#include "DataModelStoredVOLT.h"
#include "DataModelTime.h"
#include "DataModelVOLT.h"
#include "DlgOption.h"
#include "HIDDevice.h"
#include "MyDMM.h"
#include "OptionKeys.h"
#include "ProGlobal.h"
#include "ShellOpen.h"
#include "UserManual.h"
#include "Utils.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTabBar>
#include <QTimerEvent>
#include <qcustomplot.h>

#include <cmath>

static void initResources()
{
    // The icons live in this static library; a static library's resources must be
    // registered by hand before the form asks for them.
    Q_INIT_RESOURCE(orvanta);
}

namespace {

// Outside DMMData::DataMode, so the first mode change of each kind always binds a model.
constexpr auto NoMode = static_cast<DMMData::DataMode>(-1);

constexpr DMMData::DataMode AllModes[] = {
    DMMData::dmIR, DMMData::dmTime, DMMData::dmPI, DMMData::dmDAR,
    DMMData::dmCOMP, DMMData::dmCAP, DMMData::dmVOLT, DMMData::dmRES,
};

DataModel *createLiveModel(DMMData::DataMode mode, const QList<Column *> &columns)
{
    switch (mode) {
    case DMMData::dmIR: return new DataModelIR(columns);
    case DMMData::dmTime: return new DataModelTime(columns);
    case DMMData::dmPI: return new DataModelPI(columns);
    case DMMData::dmDAR: return new DataModelDAR(columns);
    case DMMData::dmCOMP: return new DataModelCOMP(columns);
    case DMMData::dmCAP: return new DataModelCAP(columns);
    case DMMData::dmVOLT: return new DataModelVOLT(columns);
    case DMMData::dmRES: return new DataModelRES(columns);
    }
    return nullptr;
}

DataModel *createStoredModel(DMMData::DataMode mode, const QList<Column *> &columns)
{
    switch (mode) {
    case DMMData::dmIR: return new DataModelStoredIR(columns);
    case DMMData::dmTime: return new DataModelStoredTime(columns);
    case DMMData::dmPI: return new DataModelStoredPI(columns);
    case DMMData::dmDAR: return new DataModelStoredDAR(columns);
    case DMMData::dmCOMP: return new DataModelStoredCOMP(columns);
    case DMMData::dmCAP: return new DataModelStoredCAP(columns);
    case DMMData::dmVOLT: return new DataModelStoredVOLT(columns);
    case DMMData::dmRES: return new DataModelStoredRES(columns);
    }
    return nullptr;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

constexpr unsigned short InstrumentVendorId = 0x1A86;
constexpr unsigned short InstrumentProductId = 0xE429;

constexpr int LivePage = 0;
constexpr int StoredPage = 1;

bool isKnownMode(int mode)
{
    return mode >= DMMData::dmIR && mode <= DMMData::dmRES;
}

const QString Blank = QStringLiteral(" ");

QString overSign(bool over)
{
    return over ? QStringLiteral(">") : Blank;
}

// The texts and the two style sheets of the reading panel for one reading.
struct PanelTexts
{
    QString top1, left1, left2, left3, lc, vset, vout, main;
    QString right1, right11, right2, right21, right21Style, right3, right31;
    QString testingStyle, greaterSign;
    QString timeSet1 = Blank, timeSet11 = Blank, timeSet2 = Blank, timeSet21 = Blank;
};

void setLabelText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Setting a style sheet re-polishes the widget even when nothing changes, which would
// cost more than the rest of the panel put together at the link's full rate.
void setStyleSheetIfChanged(QWidget *widget, const QString &style)
{
    if (widget->styleSheet() != style)
        widget->setStyleSheet(style);
}

} // namespace

TemplateWindow::TemplateWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , ui(new Ui::TemplateWindow)
    , m_liveMode(NoMode)
    , m_storedMode(NoMode)
{
    initResources();
    ui->setupUi(this);
    initObject();
    initWidget();
    initConnection();
    loadSetting();
    if (m_sampleInterval > 0)
        m_timerId = startTimer(m_sampleInterval);
}

TemplateWindow::~TemplateWindow()
{
    delete ui;
    // The models outlive every view that shows them in the program, whose only window
    // lasts until the process ends; freeing them here keeps that true and leaks nothing.
    qDeleteAll(m_liveModels);
    qDeleteAll(m_storedModels);
    for (const QList<Column *> &columns : qAsConst(m_columns))
        qDeleteAll(columns);
}

void TemplateWindow::initObject()
{
    for (DMMData::DataMode mode : AllModes) {
        const QList<Column *> columns = DataModel::createColumns(mode);
        m_columns.append(columns);
        m_liveModels.append(createLiveModel(mode, columns));
        m_storedModels.append(createStoredModel(mode, columns));
    }
    m_dmm = new MyDMM(this);
}

void TemplateWindow::initWidget()
{
    setWindowTitle(QStringLiteral("%1 %2").arg(ProGlobal::instance()->appTitle(),
                                               ProGlobal::instance()->appVersion()));
    setWindowIcon(QIcon(QStringLiteral(":images/app3.ico")));

    // Close sits at the right end of the toolbar, pushed there by an expanding spacer.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui->toolBarMain->addWidget(spacer);
    ui->toolBarMain->addAction(ui->actionClose);

    ui->toolBar->hide();
    ui->actionPause->setCheckable(true);
    ui->actionStart->setCheckable(false);
    ui->splitterMain->setSizes({100, 200});

    ui->tabWidgetChart->tabBar()->hide();
    ui->tabWidget->setTabPosition(QTabWidget::North);
    ui->tabWidget->tabBar()->hide();
    ui->tabWidget->setTabText(0, QString());

    ui->pnlControl->hide();
    initPlot();

    ui->tv1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ui->tv1->horizontalHeader()->setSectionsClickable(false);
    ui->tv1->setSelectionBehavior(QAbstractItemView::SelectRows);

    changeLiveDataMode(DMMData::dmIR, false);
    changeStoredDataMode(DMMData::dmIR, false);
    m_plots.append(ui->plot1);

    const QList<QPair<QPushButton *, DMMData::DataMode>> storedButtons = {
        {ui->btnStoredIR, DMMData::dmIR},     {ui->btnStoredTime, DMMData::dmTime},
        {ui->btnStoredPI, DMMData::dmPI},     {ui->btnStoredDAR, DMMData::dmDAR},
        {ui->btnStoredCOMP, DMMData::dmCOMP}, {ui->btnStoredCAP, DMMData::dmCAP},
        {ui->btnStoredVOLT, DMMData::dmVOLT}, {ui->btnStoredRES, DMMData::dmRES},
    };
    for (const auto &button : storedButtons)
        button.first->setProperty("StoredMode", static_cast<int>(button.second));
}

void TemplateWindow::initConnection()
{
    connect(m_dmm, &MyDMM::updateLiveData, this, &TemplateWindow::updateLiveData);
    connect(m_dmm, &MyDMM::communicationTimeout, this, &TemplateWindow::communicationTimeout);
    connect(m_dmm, &MyDMM::opened, this, &TemplateWindow::dmmOpened);
    connect(m_dmm, &MyDMM::closed, this, &TemplateWindow::dmmClosed);
    connect(m_dmm, &MyDMM::updateStoreData, this, &TemplateWindow::updateStoreData);

    const QList<QPushButton *> storedButtons = {
        ui->btnStoredIR, ui->btnStoredPI, ui->btnStoredTime, ui->btnStoredDAR,
        ui->btnStoredCOMP, ui->btnStoredCAP, ui->btnStoredVOLT, ui->btnStoredRES,
    };
    for (QPushButton *button : storedButtons) {
        connect(button, &QPushButton::clicked, this,
                qOverload<bool>(&TemplateWindow::btnStoredModeClicked));
    }
}

void TemplateWindow::initAction()
{
}

void TemplateWindow::initPlot()
{
    QCustomPlot *plot = ui->plot1;

    plot->plotLayout()->insertRow(0);
    auto *title = new QCPTextElement(plot, QString());
    title->setMargins(QMargins(0, 20, 0, 10));
    plot->plotLayout()->addElement(0, 0, title);

    plot->legend->setVisible(true);
    plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    plot->legend->setSelectableParts(QCPLegend::spNone);

    // The top axis only frames the plot; the right one is not used.
    plot->xAxis2->setVisible(true);
    plot->xAxis2->setTickLabels(false);
    plot->xAxis2->setSubTicks(false);
    plot->xAxis2->setTicks(false);
    plot->xAxis2->setSelectableParts(QCPAxis::spNone);
    plot->yAxis2->setVisible(false);

    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("yyyy.MM.dd\nHH:mm:s.z"));
    ticker->setTickStepStrategy(QCPAxisTicker::tssMeetTickCount);
    // Two-line date-and-time labels are wide: with more ticks they run into each other
    // at the window's initial size.
    ticker->setTickCount(3);
    plot->xAxis->setTicker(ticker);
    plot->xAxis2->setTicker(ticker);
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), plot->xAxis2,
            qOverload<const QCPRange &>(&QCPAxis::setRange));

    plot->xAxis->setLabel(tr("Date/Time"));
    plot->xAxis->setPadding(20);
    plot->xAxis->setLabelPadding(20);
    plot->yAxis->setLabel(QString());
    plot->yAxis->setPadding(20);

    plot->addGraph(plot->xAxis, plot->yAxis);

    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables
                          | QCP::iSelectAxes);
    QCPAxisRect *rect = plot->axisRect();
    rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    rect->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    rect->setRangeDragAxes(rect->axes());
    rect->setRangeZoomAxes(rect->axes());

    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone, 6));
        graph->setSelectable(QCP::stSingleData);
        m_valueRanges[graph].reset();
    }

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
    if (event->type() == QEvent::ContextMenu && watched->objectName() == QLatin1String("plot1")) {
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(ui->actionSaveImage);
        menu->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
    }
    return QWidget::eventFilter(watched, event);
}

void TemplateWindow::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event)
    m_sampleDue = true;
}

void TemplateWindow::closeEvent(QCloseEvent *event)
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_dmm->close();
    saveSetting();
    event->accept();
}

void TemplateWindow::loadSetting()
{
    QSettings settings(key(OptionKeys::FileName), QSettings::IniFormat);
    restoreGeometry(settings.value(key(OptionKeys::Geometry), QByteArray()).toByteArray());
    m_language = settings.value(key(OptionKeys::Language), 0).toString();
    m_samplePoints = settings.value(key(OptionKeys::SamplePoints), -1).toInt();
    m_sampleInterval = settings.value(key(OptionKeys::SampleInterval), 0).toInt();
    m_recordAtTesttime = settings.value(key(OptionKeys::RecordAtTesttime), 0).toBool();
}

void TemplateWindow::saveSetting()
{
    QSettings settings(key(OptionKeys::FileName), QSettings::IniFormat);
    settings.setValue(key(OptionKeys::Geometry), saveGeometry());
    settings.setValue(key(OptionKeys::Language), m_language);
    settings.setValue(key(OptionKeys::SamplePoints), m_samplePoints);
    settings.setValue(key(OptionKeys::SampleInterval), m_sampleInterval);
    settings.setValue(key(OptionKeys::RecordAtTesttime), m_recordAtTesttime);
}

void TemplateWindow::on_actionOptions_triggered()
{
    DlgOption dlg(nullptr);
    dlg.setWindowTitle(tr("Options"));
    Ui::DlgOption *form = dlg.ui;
    form->cbbLanguage->addItem(tr("Chinese"), QString::fromLatin1(OptionKeys::LanguageChinese));
    form->cbbLanguage->addItem(tr("English"), QString::fromLatin1(OptionKeys::LanguageEnglish));
    for (int i = 0; i < form->cbbLanguage->count(); ++i) {
        if (form->cbbLanguage->itemData(i).toString() == m_language) {
            form->cbbLanguage->setCurrentIndex(i);
            break;
        }
    }
    if (m_samplePoints == -1) {
        form->cbInfinite->setChecked(true);
        form->spinSamplePoints->setEnabled(false);
    } else {
        form->spinSamplePoints->setValue(m_samplePoints);
    }
    form->spinSampleInterval->setValue(m_sampleInterval);
    form->cbRecordAtTesttimg->setChecked(m_recordAtTesttime);

    if (dlg.exec() == QDialog::Accepted) {
        m_samplePoints = form->cbInfinite->isChecked() ? -1 : form->spinSamplePoints->value();
        m_sampleInterval = form->spinSampleInterval->value();
        if (m_timerId != 0) {
            killTimer(m_timerId);
            m_timerId = 0;
        }
        if (m_sampleInterval > 0) {
            m_sampleDue = false;
            m_timerId = startTimer(m_sampleInterval);
        }
        m_language = form->cbbLanguage->currentData().toString();
        m_recordAtTesttime = form->cbRecordAtTesttimg->isChecked();
    }
    saveSetting();
}

void TemplateWindow::on_actionClose_triggered()
{
    close();
}

void TemplateWindow::changeLiveDataMode(DMMData::DataMode mode, bool force)
{
    if (!isKnownMode(mode))
        return;
    if (mode == m_liveMode && !force)
        return;
    m_liveMode = mode;
    m_liveModel = m_liveModels.value(mode);
    bindModel(ui->tv1, m_liveModel);
    showModelOnPlot(mode, m_liveModel);
}

void TemplateWindow::changeStoredDataMode(DMMData::DataMode mode, bool force)
{
    if (!isKnownMode(mode))
        return;
    if (mode == m_storedMode && !force)
        return;
    m_storedMode = mode;
    m_storedModel = m_storedModels.value(mode);
    bindModel(ui->tvStored, m_storedModel);
    showModelOnPlot(mode, m_storedModel);
}

void TemplateWindow::showModelOnPlot(DMMData::DataMode mode, DataModel *model)
{
    resetPlot();
    QCPGraph *graph = ui->plot1->graph(0);
    const QString name = DMMData::modeText(mode);
    graph->setName(name);
    ui->plot1->yAxis->setLabel(model->getMainTitle());
    if (QCPTextElement *title = plotTitle())
        title->setText(name);
    const QList<QSharedPointer<DMMData>> records = model->getData();
    for (const QSharedPointer<DMMData> &record : records)
        addDataToPlot(record, graph);
    updatePlot1();
}

void TemplateWindow::bindModel(QTableView *view, DataModel *model)
{
    view->setModel(model);
    // Number, date-and-time and mode columns; the others keep the view's default width.
    view->setColumnWidth(0, 50);
    view->setColumnWidth(1, 160);
    view->setColumnWidth(2, 50);
}

// Behaviour of the link controls, the reading panel, the chart, the stored view and the
// export actions is added on top of this frame.

void TemplateWindow::on_actionStart_triggered()
{
    if (m_dmm->actived()) {
        m_dmm->close();
        return;
    }

    QStringList paths;
    const QList<HIDDevInfo> devices = HIDDevice::enumerate(InstrumentVendorId, InstrumentProductId);
    for (const HIDDevInfo &device : devices)
        paths.append(device.path);
    if (paths.isEmpty()) {
        QMessageBox::warning(this, QString(), tr("No valid device found."), QMessageBox::Ok);
        return;
    }

    QString path = paths.first();
    if (paths.size() >= 2) {
        bool ok = false;
        const QString chosen = QInputDialog::getItem(this, tr("Choose the Device"), tr("Devices"),
                                                     paths, 0, false, &ok);
        if (ok)
            path = chosen;
    }

    if (!m_dmm->open(path))
        QMessageBox::warning(this, QString(), tr("Failed to open device."), QMessageBox::Ok);
}

void TemplateWindow::on_actionPause_triggered(bool checked)
{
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
    if (ui->tabWgTV->currentIndex() == StoredPage)
        m_storedModel->clear();
    else
        m_liveModel->clear();
    resetPlot();
}

void TemplateWindow::on_actionExport_triggered()
{
    // Keep the link quiet while the operator picks a file; let what is already queued land first.
    m_dmm->setPause(true);
    Utils::delayMs(500, 10);
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save As"), QString(), QStringLiteral("CSV(*.csv)"));
    if (!fileName.isEmpty()) {
        DataModel *model = ui->tabWgTV->currentIndex() == 0 ? m_liveModel : m_storedModel;
        if (model && Utils::exportToCSV(model, fileName)) {
            if (QMessageBox::question(
                    this, QString(),
                    tr("The data is exported successfully.\r\nDo you want to open this file?"),
                    QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes) {
                ShellOpen::open(fileName);
            }
        } else {
            QMessageBox::information(this, QString(), tr("The data is exported failed."),
                                     QMessageBox::Ok);
        }
    }
    m_dmm->setPause(false);
}

void TemplateWindow::on_actionSaveImage_triggered()
{
    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("Save As"), QString(), QStringLiteral("File(*.jpg *.png *.bmp *.pdf)"));
    if (fileName.isEmpty())
        return;
    if (ChartImage::save(m_plots.value(0), fileName)) {
        if (QMessageBox::question(
                this, QString(),
                tr("The chart is exported successfully.\r\nDo you want to open this file?"),
                QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes) {
            ShellOpen::open(fileName);
        }
    } else {
        QMessageBox::information(this, QString(), tr("The chart is exported failed."),
                                 QMessageBox::Ok);
    }
}

void TemplateWindow::on_actionHelp_triggered()
{
    const QString manual = UserManual::path(m_language);
    qDebug() << QFileInfo::exists(manual);
    // The desktop reports a missing manual itself, if at all.
    ShellOpen::open(manual);
}

void TemplateWindow::updateLiveData(QSharedPointer<DMMData> data)
{
    if (!data)
        return;
    updateDataToDisplay(data);
    // A record of no known mode has no table to go to.
    if (!isKnownMode(data->mode))
        return;

    if (m_paused)
        return;
    if (m_samplePoints != -1 && m_liveModel->rowCount() >= m_samplePoints)
        return;
    // Only a running sampling timer gates recording: an interval below zero starts no
    // timer, and would otherwise stop every reading for good.
    if (m_sampleInterval > 0 && !m_sampleDue)
        return;
    m_sampleDue = false;
    if (ui->tabWgTV->currentIndex() != LivePage)
        return;

    changeLiveDataMode(data->mode, !m_liveShown);
    m_liveShown = true;

    if (data->mode == DMMData::dmVOLT || !m_recordAtTesttime || data->testing) {
        updateLiveDataToTableView(data);
        updateDataToPlot(data);
    }
}

void TemplateWindow::updateStoreData(QSharedPointer<DMMData> data)
{
    if (!data || !isKnownMode(data->mode))
        return;

    changeStoredDataMode(data->mode, m_liveShown);
    m_liveShown = false;

    updateStoredDataToTableView(data);
    updateDataToPlot(data);

    {
        // Shown without running the page-change handler, which would rebuild the chart.
        const QSignalBlocker blocker(ui->tabWgTV);
        ui->tabWgTV->setCurrentIndex(StoredPage);
    }
    const QList<QObject *> buttons =
        Utils::getChildObject(ui->frame, {QStringLiteral("QPushButton")}, true);
    for (QObject *object : buttons) {
        auto *button = qobject_cast<QPushButton *>(object);
        if (button && button->property("StoredMode").toInt() == data->mode) {
            const QSignalBlocker blocker(button);
            button->setChecked(true);
        }
    }
}

void TemplateWindow::communicationTimeout()
{
    QMessageBox::critical(this, QString(),
                          tr("Data communication error.The equipment may have been disconnected."),
                          QMessageBox::Ok);
}

void TemplateWindow::dmmOpened()
{
    ui->actionStart->setCheckable(true);
    ui->actionStart->setChecked(true);
}

void TemplateWindow::dmmClosed()
{
    ui->actionStart->setChecked(false);
    ui->actionStart->setCheckable(false);
}

void TemplateWindow::plot1SelectionChangedByUser()
{
    QCustomPlot *plot = ui->plot1;

    // An axis is always selected as a whole.
    const QList<QCPAxis *> axes = plot->axisRect()->axes();
    for (QCPAxis *axis : axes) {
        if (axis->selectedParts() != QCPAxis::spNone) {
            axis->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels
                                   | QCPAxis::spAxisLabel);
            break;
        }
    }

    m_selectedGraph = nullptr;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        const bool selected = graph->selected();
        if (QCPPlottableLegendItem *item = plot->legend->itemWithPlottable(graph))
            item->setSelected(selected);
        QColor colour = graph->pen().color();
        colour.setAlphaF(0.5);
        graph->setScatterStyle(QCPScatterStyle(
            selected ? QCPScatterStyle::ssDisc : QCPScatterStyle::ssNone, colour, 5));
        if (selected && !m_selectedGraph)
            m_selectedGraph = graph;
    }

    if (m_tracer && plot->hasItem(m_tracer))
        plot->removeItem(m_tracer);
    m_tracer = nullptr;
    if (m_tracerText && plot->hasItem(m_tracerText))
        plot->removeItem(m_tracerText);
    m_tracerText = nullptr;

    if (m_selectedGraph) {
        m_tracer = new QCPItemTracer(plot);
        m_tracer->setLayer(QStringLiteral("overlay"));
        m_tracer->setSize(8);
        m_tracer->setPen(QPen(QColor(QStringLiteral("#ff8a5c"))));
        m_tracer->setStyle(QCPItemTracer::tsPlus);
        m_tracer->setInterpolating(false);

        m_tracerText = new QCPItemText(plot);
        m_tracerText->setLayer(QStringLiteral("overlay"));
        m_tracerText->setText(QString());
        m_tracerText->setColor(m_selectedGraph->pen().color());
        m_tracerText->position->setType(QCPItemPosition::ptAxisRectRatio);
        m_tracerText->position->setAxisRect(plot->axisRect());
        m_tracerText->position->setCoords(0.99, 0.96);
        m_tracerText->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
        m_tracerText->setTextAlignment(Qt::AlignLeft);
        m_tracerText->setPadding(QMargins(5, 5, 5, 5));
    }
}

void TemplateWindow::plot1MousePress(QMouseEvent *event)
{
    Q_UNUSED(event)
    Qt::Orientations orientations;
    QList<QCPAxis *> axes;
    getUsefulAxes(orientations, axes);
    ui->plot1->axisRect()->setRangeDrag(orientations);
    ui->plot1->axisRect()->setRangeDragAxes(axes);
}

void TemplateWindow::plot1MouseWheel(QWheelEvent *event)
{
    Q_UNUSED(event)
    Qt::Orientations orientations;
    QList<QCPAxis *> axes;
    getUsefulAxes(orientations, axes);
    ui->plot1->axisRect()->setRangeZoom(orientations);
    ui->plot1->axisRect()->setRangeZoomAxes(axes);
}

void TemplateWindow::plot1MouseMove(QMouseEvent *event)
{
    if (!m_tracer || !m_selectedGraph)
        return;
    QCustomPlot *plot = ui->plot1;
    const double key = plot->xAxis->pixelToCoord(event->pos().x());
    m_tracer->setGraph(m_selectedGraph);
    m_tracer->setGraphKey(key);
    // An emptied series marks nothing: the tracer would keep a stale position.
    const bool marked = !m_selectedGraph->data()->isEmpty();
    if (marked)
        m_tracer->updatePosition();
    plot->replot(QCustomPlot::rpQueuedReplot);
    if (m_tracerText)
        m_tracerText->setText(marked ? tracerText() : QString());
}

QString TemplateWindow::tracerText() const
{
    const QSharedPointer<QCPGraphDataContainer> points = m_selectedGraph->data();
    const double key = m_tracer->position->key();
    const double value = m_tracer->position->value();
    auto it = points->findBegin(key, false);
    // Several readings may share one millisecond: prefer the one the tracer sits on.
    for (auto same = it; same != points->constEnd() && same->key == key; ++same) {
        if (same->value == value || (std::isnan(same->value) && std::isnan(value))) {
            it = same;
            break;
        }
    }
    const int index = int(it - points->constBegin());

    const DataModel *model = ui->tabWgTV->currentIndex() == StoredPage ? m_storedModel : m_liveModel;
    QString valueText;
    if (model && index < model->rowCount())
        valueText = model->getMainValue(index).toString();

    return QStringLiteral("[%1] %2:%3")
        .arg(QCPAxisTickerDateTime::keyToDateTime(key).toString(
                 QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             m_selectedGraph->name(), valueText);
}

void TemplateWindow::plot1MouseDoubleClick(QMouseEvent *event)
{
    Q_UNUSED(event)
    updatePlot1();
}

void TemplateWindow::getUsefulAxes(Qt::Orientations &orientations, QList<QCPAxis *> &axes)
{
    const QList<QCPAxis *> all = ui->plot1->axisRect()->axes();
    for (QCPAxis *axis : all) {
        if (axis->selectedParts().testFlag(QCPAxis::spAxis)) {
            orientations = axis->orientation();
            axes = {axis};
            return;
        }
    }
    orientations = Qt::Horizontal | Qt::Vertical;
    axes = all;
}

void TemplateWindow::btnStoredModeClicked(bool checked)
{
    Q_UNUSED(checked)
    QObject *button = sender();
    if (!button)
        return;
    const QVariant mode = button->property("StoredMode");
    if (!mode.isValid())
        return;
    changeStoredDataMode(static_cast<DMMData::DataMode>(mode.toInt()), false);
}

void TemplateWindow::btnStoredModeClicked()
{
    btnStoredModeClicked(false);
}

void TemplateWindow::on_tabWgTV_currentChanged(int index)
{
    if (index == LivePage)
        changeLiveDataMode(m_liveMode, true);
    else if (index == StoredPage)
        changeStoredDataMode(m_storedMode, true);
}

void TemplateWindow::updateDataToDisplay(QSharedPointer<DMMData> data)
{
    if (!data)
        return;

    PanelTexts t;
    const QString lamp = data->testing ? QStringLiteral("background-color:#ff0000") : QString();

    switch (data->mode) {
    case DMMData::dmIR:
    case DMMData::dmTime:
    case DMMData::dmPI:
    case DMMData::dmDAR:
    case DMMData::dmCOMP: {
        auto *ir = dynamic_cast<DMMDataIR *>(data.data());
        if (!ir)
            return;
        t.left1 = tr("Vset:");
        t.left2 = tr("Vout:");
        t.left3 = QStringLiteral("LC:");
        t.lc = ir->lc.toString();
        t.vset = ir->vset.toString();
        t.vout = ir->vout.toString();
        t.testingStyle = lamp;
        if (data->mode == DMMData::dmIR) {
            t.main = ir->res.toString();
            t.right1 = QStringLiteral("DAR:");
            t.right11 = ir->dar.toString();
            t.right2 = QStringLiteral("PI:");
            t.right21 = ir->pi.toString();
            t.right3 = tr("Time:");
            t.right31 = TimeBox::convertString(ir->irTime);
            t.greaterSign = overSign(ir->resOver);
        } else if (data->mode == DMMData::dmTime) {
            auto *time = dynamic_cast<DMMDataTime *>(ir);
            if (!time)
                return;
            t.top1 = QStringLiteral("Time");
            t.main = time->res.toString();
            t.right3 = tr("Time:");
            t.right31 = TimeBox::convertString(time->testTime);
            t.greaterSign = overSign(time->resOver);
            t.timeSet1 = tr("Time-Set:");
            t.timeSet11 = TimeBox::convertString(time->timeSet);
        } else if (data->mode == DMMData::dmPI || data->mode == DMMData::dmDAR) {
            auto *pidar = dynamic_cast<DMMDataPIDAR *>(ir);
            if (!pidar)
                return;
            if (data->mode == DMMData::dmPI) {
                auto *pi = dynamic_cast<DMMDataPI *>(pidar);
                if (!pi)
                    return;
                t.top1 = QStringLiteral("PI");
                t.main = pi->piValue.toString();
            } else {
                auto *dar = dynamic_cast<DMMDataDAR *>(pidar);
                if (!dar)
                    return;
                t.top1 = QStringLiteral("DAR");
                t.main = dar->darValue.toString();
            }
            t.right1 = tr("RES1:");
            t.right11 = overSign(pidar->resOver) + pidar->res.toString();
            t.right2 = tr("RES2:");
            t.right21 = overSign(pidar->res2Over) + pidar->res2.toString();
            t.right3 = tr("Time:");
            t.right31 = TimeBox::convertString(pidar->testTime);
            t.greaterSign = Blank;
            t.timeSet1 = tr("Time-Set1:");
            t.timeSet11 = TimeBox::convertString(pidar->timeSet);
            t.timeSet2 = tr("Time-Set2:");
            t.timeSet21 = TimeBox::convertString(pidar->timeSet2);
        } else {
            auto *comp = dynamic_cast<DMMDataCOMP *>(ir);
            if (!comp)
                return;
            t.top1 = QStringLiteral("COMP");
            t.main = comp->res.toString();
            t.right1 = tr("RES-COMP:");
            t.right11 = comp->resComp.toString();
            t.right2 = tr("Result:");
            if (comp->result == 0) {
                t.right21.clear();
            } else if (comp->result == 2) {
                t.right21 = QStringLiteral("PASS");
                t.right21Style = QStringLiteral("color:#00ff00");
            } else {
                t.right21 = QStringLiteral("FAIL");
                t.right21Style = QStringLiteral("color:#ff0000");
            }
            t.greaterSign = overSign(comp->resOver);
        }
        break;
    }
    case DMMData::dmCAP: {
        auto cap = data.dynamicCast<DMMDataCAP>();
        if (!cap)
            return;
        t.top1 = QStringLiteral("CAP");
        t.left1 = tr("Vset:");
        t.vset = cap->vset.toString();
        t.main = DataModel::getCAPViewStr(cap);
        t.testingStyle = lamp;
        t.greaterSign = Blank;
        break;
    }
    case DMMData::dmVOLT: {
        auto volt = data.dynamicCast<DMMDataVOLT>();
        if (!volt)
            return;
        t.top1 = QStringLiteral("VOLT");
        t.main = DataModel::getVOLTViewStr(volt);
        t.right11 = volt->acdc;
        t.greaterSign = Blank;
        break;
    }
    case DMMData::dmRES: {
        auto *res = dynamic_cast<DMMDataRES *>(data.data());
        if (!res)
            return;
        t.top1 = QStringLiteral("RES");
        t.main = res->res.toString();
        t.testingStyle = lamp;
        t.greaterSign = overSign(res->over);
        break;
    }
    default:
        return;
    }

    setLabelText(ui->lcdTop1, t.top1);
    setLabelText(ui->lcdLeft1, t.left1);
    setLabelText(ui->lcdLeft2, t.left2);
    setLabelText(ui->lcdLeft3, t.left3);
    setLabelText(ui->lcdLC, t.lc);
    setLabelText(ui->lcdVSet, t.vset);
    setLabelText(ui->lcdVOut, t.vout);
    setLabelText(ui->lcdMain, t.main);
    setLabelText(ui->lcdRight1, t.right1);
    setLabelText(ui->lcdRight11, t.right11);
    setLabelText(ui->lcdRight2, t.right2);
    setLabelText(ui->lcdRight21, t.right21);
    setStyleSheetIfChanged(ui->lcdRight21, t.right21Style);
    setLabelText(ui->lcdRight3, t.right3);
    setLabelText(ui->lcdRight31, t.right31);
    setStyleSheetIfChanged(ui->lcdTesting, t.testingStyle);
    setLabelText(ui->lcdGreaterSign, t.greaterSign);
    setLabelText(ui->lcdTimeSet1, t.timeSet1);
    setLabelText(ui->lcdTimeSet11, t.timeSet11);
    setLabelText(ui->lcdTimeSet2, t.timeSet2);
    setLabelText(ui->lcdTimeSet21, t.timeSet21);
}

void TemplateWindow::updateLiveDataToTableView(QSharedPointer<DMMData> data)
{
    m_liveModel->addData(data);
    scrollToBottomSoon(ui->tv1);
}

void TemplateWindow::updateStoredDataToTableView(QSharedPointer<DMMData> data)
{
    m_storedModel->addData(data);
    scrollToBottomSoon(ui->tvStored);
}

void TemplateWindow::scrollToBottomSoon(QTableView *view)
{
    // Scrolling lays the table out at once, and the row header then recomputes the
    // position of every row: done for every reading, each reading of a long test would
    // cost more than the one before. Once per pass of the event loop, before the table
    // is painted, the operator sees the same.
    if (m_scrollPending.contains(view))
        return;
    m_scrollPending.insert(view);
    QMetaObject::invokeMethod(
        this,
        [this, view] {
            m_scrollPending.remove(view);
            view->scrollToBottom();
        },
        Qt::QueuedConnection);
}

double TemplateWindow::getUnitMul(const QString &unit)
{
    if (unit.contains(QLatin1Char('M'), Qt::CaseInsensitive))
        return 1.0;
    if (unit.contains(QLatin1Char('G'), Qt::CaseInsensitive))
        return 1000.0;
    if (unit.contains(QLatin1Char('T'), Qt::CaseInsensitive))
        return 1000000.0;
    return 1.0;
}

void TemplateWindow::addDataToPlot(QSharedPointer<DMMData> data, QCPGraph *graph)
{
    if (!data || !graph)
        return;

    double value = 0.0;
    switch (data->mode) {
    case DMMData::dmIR:
    case DMMData::dmTime:
    case DMMData::dmCOMP: {
        auto *ir = dynamic_cast<DMMDataIR *>(data.data());
        if (!ir)
            return;
        value = ir->res.value * getUnitMul(ir->res.unit);
        break;
    }
    case DMMData::dmPI: {
        auto *pi = dynamic_cast<DMMDataPI *>(data.data());
        if (!pi)
            return;
        value = pi->piValue.value;
        break;
    }
    case DMMData::dmDAR: {
        auto *dar = dynamic_cast<DMMDataDAR *>(data.data());
        if (!dar)
            return;
        value = dar->darValue.value;
        break;
    }
    case DMMData::dmCAP: {
        auto *cap = dynamic_cast<DMMDataCAP *>(data.data());
        if (!cap)
            return;
        value = cap->cap.value;
        break;
    }
    case DMMData::dmVOLT: {
        auto *volt = dynamic_cast<DMMDataVOLT *>(data.data());
        if (!volt)
            return;
        value = volt->volt.value;
        break;
    }
    case DMMData::dmRES: {
        auto *res = dynamic_cast<DMMDataRES *>(data.data());
        if (!res)
            return;
        value = res->res.value;
        break;
    }
    default:
        return;
    }

    graph->addData(QCPAxisTickerDateTime::dateTimeToKey(data->dateTime), value);
    m_valueRanges[graph].add(value);
}

void TemplateWindow::updateDataToPlot(QSharedPointer<DMMData> data)
{
    addDataToPlot(data, ui->plot1->graph(0));
    updatePlot1();
}

void TemplateWindow::updatePlot1()
{
    QCustomPlot *plot = ui->plot1;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        const auto range = m_valueRanges.constFind(graph);
        if (range != m_valueRanges.constEnd()) {
            range->fitAxis(graph->valueAxis());
            continue;
        }
        // A series this window did not fill: let the library scan it.
        bool found = false;
        const QCPRange values = graph->data()->valueRange(found);
        if (found && values.upper > values.lower) {
            graph->rescaleValueAxis(false, false);
            graph->valueAxis()->scaleRange(1.1);
        } else {
            graph->valueAxis()->rescale(false);
        }
    }

    if (plot->graphCount() > 0) {
        const QSharedPointer<QCPGraphDataContainer> points = plot->graph(0)->data();
        const int count = points->size();
        const int visible = int(m_visiblePoints);
        if (count > visible) {
            const double lastKey = (points->constEnd() - 1)->key;
            const double firstKey = points->at(count - visible)->key;
            plot->xAxis->setRange(lastKey, lastKey - firstKey, Qt::AlignRight);
        } else {
            plot->xAxis->rescale(false);
        }
    }

    plot->replot(QCustomPlot::rpQueuedReplot);
}

void TemplateWindow::resetPlot()
{
    for (QCustomPlot *plot : qAsConst(m_plots)) {
        for (int i = 0; i < plot->graphCount(); ++i) {
            QCPGraph *graph = plot->graph(i);
            graph->data()->clear();
            m_valueRanges[graph].reset();
        }
    }
    updatePlot1();
}

QCPTextElement *TemplateWindow::plotTitle() const
{
    return qobject_cast<QCPTextElement *>(ui->plot1->plotLayout()->element(0, 0));
}
