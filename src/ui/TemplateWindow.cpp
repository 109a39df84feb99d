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
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTabBar>
#include <QTimerEvent>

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
    // The chart's context menu (eventFilter) offers saving the chart as an image.
    ui->plot1->installEventFilter(this);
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
    if (mode == m_liveMode && !force)
        return;
    m_liveMode = mode;
    m_liveModel = m_liveModels.value(mode);
    bindModel(ui->tv1, m_liveModel);
    resetPlot();
}

void TemplateWindow::changeStoredDataMode(DMMData::DataMode mode, bool force)
{
    if (mode == m_storedMode && !force)
        return;
    m_storedMode = mode;
    m_storedModel = m_storedModels.value(mode);
    bindModel(ui->tvStored, m_storedModel);
    resetPlot();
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
}

void TemplateWindow::on_actionPause_triggered(bool checked)
{
    Q_UNUSED(checked)
}

void TemplateWindow::on_actionClear_triggered()
{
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
    Q_UNUSED(data)
}

void TemplateWindow::updateStoreData(QSharedPointer<DMMData> data)
{
    Q_UNUSED(data)
}

void TemplateWindow::communicationTimeout()
{
}

void TemplateWindow::dmmOpened()
{
}

void TemplateWindow::dmmClosed()
{
}

void TemplateWindow::plot1SelectionChangedByUser()
{
}

void TemplateWindow::plot1MousePress(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void TemplateWindow::plot1MouseWheel(QWheelEvent *event)
{
    Q_UNUSED(event)
}

void TemplateWindow::plot1MouseMove(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void TemplateWindow::plot1MouseDoubleClick(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void TemplateWindow::btnStoredModeClicked(bool checked)
{
    Q_UNUSED(checked)
}

void TemplateWindow::btnStoredModeClicked()
{
}

void TemplateWindow::on_tabWgTV_currentChanged(int index)
{
    Q_UNUSED(index)
}

void TemplateWindow::updateDataToDisplay(QSharedPointer<DMMData> data)
{
    Q_UNUSED(data)
}

void TemplateWindow::updateLiveDataToTableView(QSharedPointer<DMMData> data)
{
    Q_UNUSED(data)
}

void TemplateWindow::updateStoredDataToTableView(QSharedPointer<DMMData> data)
{
    Q_UNUSED(data)
}

void TemplateWindow::addDataToPlot(QSharedPointer<DMMData> data, QCPGraph *graph)
{
    Q_UNUSED(data)
    Q_UNUSED(graph)
}

void TemplateWindow::updateDataToPlot(QSharedPointer<DMMData> data)
{
    Q_UNUSED(data)
}

void TemplateWindow::updatePlot1()
{
}

void TemplateWindow::resetPlot()
{
}
