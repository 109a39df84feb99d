/*
 * Builds a fresh TemplateWindow for each data row and compares it with hand-written tables:
 * parents, grid cells, label texts, actions, toolbar order and the stored-mode buttons.
 * initTestCase() runs once, giving ProGlobal its title and version and moving into a temporary
 * directory before the first window exists. init() then removes options.ini ahead of each window,
 * so no row sees settings left by another. Widgets are reached by object name; initialState() and
 * contextMenu() also show the window, since visibility and the popup depend on that.
 */
#include "ProGlobal.h"
#include "TemplateWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <qcustomplot.h>

#include <memory>

// The window as built: widget tree, texts, actions, stored-mode buttons, context menu.
class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void widgets_data();
    void widgets();
    void cells_data();
    void cells();
    void labels_data();
    void labels();
    void actions_data();
    void actions();
    void toolbarOrder();
    void storedButtons_data();
    void storedButtons();
    void initialState();
    void contextMenu_data();
    void contextMenu();

private:
    // Returns null when no child has both this name and this type, so a wrong type fails in the
    // same way as a missing name. The search covers the whole tree below the window, not just
    // direct children.
    template<class T>
    T *find(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }

    // One directory serves the whole run. It is deleted with the test object, after
    // cleanupTestCase() has moved out of it.
    QTemporaryDir m_dir;
    QString m_oldDir;
    std::unique_ptr<TemplateWindow> m_window;
};

void TestWindow::initTestCase()
{
    // Set before init() builds the first window, so anything the window takes from ProGlobal is
    // already there.
    ProGlobal::instance()->setAppTitle(QString::fromLatin1(Project_Title));
    ProGlobal::instance()->setAppVersion(QString::fromLatin1(Project_Version));
    // The window reads and writes options.ini in the working directory.
    QVERIFY(m_dir.isValid());
    m_oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestWindow::cleanupTestCase()
{
    QDir::setCurrent(m_oldDir);
}

void TestWindow::init()
{
    // remove() just returns false when there is no file, as before the first window, and the
    // result is not needed.
    QFile::remove("options.ini");
    m_window = std::make_unique<TemplateWindow>();
}

void TestWindow::cleanup()
{
    // Without this, the assignment in init() would build the new window while the old one still
    // exists. Now the old one is gone before init() removes the file, so nothing it writes can
    // reach the next row.
    m_window.reset();
}

// The object name doubles as the row's tag, so a failure report names the widget.
void TestWindow::widgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName"); // nearest named widget above; tab pages: the tab widget

    // The class names are compared exactly: `lcd` has to be a plain QFrame, and a subclass such as
    // QLabel would fail.
    const char *rows[][3] = {
        {"widget", "QWidget", "TemplateWindow"},
        {"toolBarMain", "QToolBar", "widget"},
        {"tabWidget", "QTabWidget", "widget"},
        {"tab1", "QWidget", "tabWidget"},
        {"widgetCH1", "QWidget", "tab1"},
        {"toolBar", "QWidget", "widgetCH1"},
        {"splitterMain", "QSplitter", "widgetCH1"},
        {"layoutWidget", "QWidget", "splitterMain"},
        {"lcd", "QFrame", "layoutWidget"},
        {"lcdTesting", "QFrame", "lcd"},
        {"pnlControl", "QFrame", "layoutWidget"},
        {"spConfig", "QDoubleSpinBox", "pnlControl"},
        {"tabWgTV", "QTabWidget", "layoutWidget"},
        {"tabLive", "QWidget", "tabWgTV"},
        {"tv1", "QTableView", "tabLive"},
        {"tabStored", "QWidget", "tabWgTV"},
        {"frame", "QFrame", "tabStored"},
        {"tvStored", "QTableView", "tabStored"},
        {"splitter", "QSplitter", "splitterMain"},
        {"layoutWidget1", "QWidget", "splitter"},
        {"tabWidgetChart", "QTabWidget", "layoutWidget1"},
        {"tabCH1", "QWidget", "tabWidgetChart"},
        {"plot1", "QCustomPlot", "tabCH1"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << row[0] << row[1] << row[2];
    const char *buttons[] = {"btnStoredIR", "btnStoredTime", "btnStoredPI", "btnStoredDAR",
                             "btnStoredCOMP", "btnStoredCAP", "btnStoredVOLT", "btnStoredRES"};
    for (const char *button : buttons)
        QTest::newRow(button) << button << "QPushButton" << "frame";
}

void TestWindow::widgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QWidget *widget = m_window->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);

    // QTabWidget moves its pages into an inner stack, so the parent of `tab1` is not `tabWidget`
    // itself. For such a row the tab widget is asked with indexOf() whether the page is its own.
    // When parentName is no tab widget, `tabs` is null and the parent chain below decides.
    auto *tabs = m_window->findChild<QTabWidget *>(parentName);
    if (tabs && widget->parentWidget() != tabs) {
        QVERIFY(tabs->indexOf(widget) >= 0);
        return;
    }
    QWidget *parent = widget->parentWidget();
    // Tab pages sit in the tab widget's private stack; skip unnamed helpers.
    while (parent && parent->objectName().startsWith("qt_"))
        parent = parent->parentWidget();
    QVERIFY(parent);
    QCOMPARE(parent->objectName(), parentName);
}

void TestWindow::cells_data()
{
    QTest::addColumn<QString>("name"); // a widget or a layout
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columnSpan");

    struct Cell { const char *name, *layout; int row, column, span; };
    // Row and column are the grid's own indexes, gaps included: gridLayout_8 holds its three inner
    // grids at rows 1, 3 and 5. The one span above 1 belongs to gridLayout_18, which lies under
    // the three grids at columns 0 to 2 of gridLayout_4.
    const Cell cells[] = {
        {"widget", "gridLayout_5", 0, 0, 1},
        {"toolBarMain", "gridLayout_16", 0, 0, 1},
        {"tabWidget", "gridLayout_16", 1, 0, 1},
        {"widgetCH1", "gridLayout_7", 0, 0, 1},
        {"toolBar", "gridLayout_11", 0, 0, 1},
        {"splitterMain", "gridLayout_11", 1, 0, 1},
        {"lcd", "gridLayout_6", 1, 0, 1},
        {"pnlControl", "gridLayout_6", 2, 0, 1},
        {"tabWgTV", "gridLayout_6", 3, 0, 1},
        {"gridLayout_2", "gridLayout_19", 0, 0, 1},
        {"gridLayout_4", "gridLayout_19", 1, 0, 1},
        {"gridLayout_13", "gridLayout_19", 2, 0, 1},
        {"lcdTop1", "gridLayout_2", 0, 0, 1},
        {"lcdTop2", "gridLayout_2", 0, 1, 1},
        {"lcdTesting", "gridLayout_2", 0, 2, 1},
        {"gridLayout_14", "gridLayout_4", 0, 0, 1},
        {"gridLayout_8", "gridLayout_4", 0, 1, 1},
        {"gridLayout_36", "gridLayout_4", 0, 2, 1},
        {"gridLayout_18", "gridLayout_4", 1, 0, 3},
        {"lcdLeft1", "gridLayout_14", 1, 0, 1},
        {"lcdVSet", "gridLayout_14", 1, 1, 1},
        {"lcdLeft2", "gridLayout_14", 2, 0, 1},
        {"lcdVOut", "gridLayout_14", 2, 1, 1},
        {"lcdLeft3", "gridLayout_14", 3, 0, 1},
        {"lcdLC", "gridLayout_14", 3, 1, 1},
        {"gridLayout_12", "gridLayout_8", 1, 0, 1},
        {"gridLayout_9", "gridLayout_8", 3, 0, 1},
        {"gridLayout_15", "gridLayout_8", 5, 0, 1},
        {"lcdGreaterSign_2", "gridLayout_12", 0, 0, 1},
        {"lcdMainTop", "gridLayout_12", 0, 1, 1},
        {"lcdGreaterSign_4", "gridLayout_12", 0, 2, 1},
        {"lcdGreaterSign", "gridLayout_9", 0, 0, 1},
        {"lcdMain", "gridLayout_9", 0, 1, 1},
        {"lcdGreaterSign_6", "gridLayout_9", 0, 2, 1},
        {"lcdGreaterSign_3", "gridLayout_15", 0, 0, 1},
        {"lcdMainBottom", "gridLayout_15", 0, 1, 1},
        {"lcdGreaterSign_5", "gridLayout_15", 0, 2, 1},
        {"lcdRight1", "gridLayout_36", 0, 0, 1},
        {"lcdRight11", "gridLayout_36", 0, 1, 1},
        {"lcdRight2", "gridLayout_36", 1, 0, 1},
        {"lcdRight21", "gridLayout_36", 1, 1, 1},
        {"lcdRight3", "gridLayout_36", 2, 0, 1},
        {"lcdRight31", "gridLayout_36", 2, 1, 1},
        {"gridLayout_22", "gridLayout_18", 0, 0, 1},
        {"gridLayout_25", "gridLayout_18", 0, 1, 1},
        {"lcdTimeSet1", "gridLayout_22", 0, 0, 1},
        {"lcdTimeSet11", "gridLayout_22", 0, 1, 1},
        {"lcdTimeSet2", "gridLayout_25", 0, 0, 1},
        {"lcdTimeSet21", "gridLayout_25", 0, 1, 1},
        {"lcdHeader1_3", "gridLayout_13", 0, 0, 1},
        {"lcdHeader2_3", "gridLayout_13", 0, 1, 1},
        {"lcdHeader3_3", "gridLayout_13", 0, 2, 1},
        {"spConfig", "gridLayout_10", 0, 0, 1},
        {"tv1", "gridLayout_20", 0, 0, 1},
        {"frame", "gridLayout_21", 0, 0, 1},
        {"tvStored", "gridLayout_21", 1, 0, 1},
        {"btnStoredIR", "gridLayout_24", 0, 0, 1},
        {"btnStoredTime", "gridLayout_24", 0, 1, 1},
        {"btnStoredPI", "gridLayout_24", 0, 2, 1},
        {"btnStoredDAR", "gridLayout_24", 0, 3, 1},
        {"btnStoredCOMP", "gridLayout_24", 0, 4, 1},
        {"btnStoredCAP", "gridLayout_24", 0, 5, 1},
        {"btnStoredVOLT", "gridLayout_24", 0, 6, 1},
        {"btnStoredRES", "gridLayout_24", 0, 7, 1},
        {"gridLayout_3", "gridLayout", 0, 0, 1},
        {"tabWidgetChart", "gridLayout_3", 0, 0, 1},
        {"plot1", "gridLayout_17", 0, 0, 1},
    };
    for (const Cell &c : cells)
        QTest::newRow(c.name) << c.name << c.layout << c.row << c.column << c.span;
}

// Asks the grid where an item sits instead of comparing pixel positions, so the window need not be
// shown.
void TestWindow::cells()
{
    QFETCH(QString, name);
    QFETCH(QString, layout);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, columnSpan);
    auto *grid = m_window->findChild<QGridLayout *>(layout);
    QVERIFY2(grid, qPrintable(layout));
    int index = -1;
    // A name is tried as a widget first and as a layout second, since findChild() needs a type.
    // `gridLayout_2`, for one, matches no widget and takes the other branch.
    if (auto *widget = m_window->findChild<QWidget *>(name)) {
        index = grid->indexOf(widget);
    } else {
        auto *inner = m_window->findChild<QLayout *>(name);
        QVERIFY2(inner, qPrintable(name));
        index = grid->indexOf(inner);
    }
    // Must come before getItemPosition(), which leaves its four outputs untouched for an invalid
    // index; they have no initial values here.
    QVERIFY2(index >= 0, qPrintable(name + " not in " + layout));
    int r, c, rs, cs;
    grid->getItemPosition(index, &r, &c, &rs, &cs);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    // No table entry spans several rows, so this is a constant instead of a column.
    QCOMPARE(rs, 1);
    QCOMPARE(cs, columnSpan);
}

void TestWindow::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("bigFont"); // 12 pt bold

    // Held as int because a value streamed into a row must have the type of its column, which a
    // Qt::Alignment would not.
    const int centre = Qt::AlignCenter;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    struct Label { const char *name, *text; int alignment; bool big; };
    const Label labels[] = {
        {"lcdTop1", "", centre, false}, {"lcdTop2", "", centre, false},
        {"lcdLeft1", "Vset:", centre, false}, {"lcdVSet", "0 V", centre, false},
        {"lcdLeft2", "Vout:", centre, false}, {"lcdVOut", "0 V", centre, false},
        {"lcdLeft3", "LC:", centre, false}, {"lcdLC", "0 uA", centre, false},
        {"lcdMainTop", "", centre, true}, {"lcdMain", "0", centre, true},
        {"lcdMainBottom", "", centre, true},
        {"lcdGreaterSign", "", right, false}, {"lcdGreaterSign_2", "", centre, false},
        {"lcdGreaterSign_3", "", centre, false}, {"lcdGreaterSign_4", "", centre, false},
        {"lcdGreaterSign_5", "", centre, false}, {"lcdGreaterSign_6", "", centre, false},
        {"lcdRight1", "RES1:", centre, false}, {"lcdRight11", "", centre, false},
        {"lcdRight2", "RES2:", centre, false}, {"lcdRight21", "", centre, false},
        {"lcdRight3", "Time:", centre, false}, {"lcdRight31", "", centre, false},
        {"lcdTimeSet1", "", centre, false}, {"lcdTimeSet11", "", left, false},
        {"lcdTimeSet2", "", centre, false}, {"lcdTimeSet21", "", left, false},
        {"lcdHeader1_3", "", centre, false}, {"lcdHeader2_3", "", centre, false},
        {"lcdHeader3_3", "", centre, false},
    };
    for (const Label &l : labels)
        QTest::newRow(l.name) << l.name << l.text << l.alignment << l.big;
}

void TestWindow::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, bigFont);
    auto *label = m_window->findChild<QLabel *>(name);
    QVERIFY2(label, qPrintable(name));
    QCOMPARE(label->text(), text);
    // Leading and trailing are the same bits as left and right.
    QCOMPARE(int(label->alignment()), alignment);
    // A false bigFont means that the font is not looked at, not that it is small: `lcdTop1` has
    // false in the table and is still required to be bold below.
    if (bigFont) {
        QCOMPARE(label->font().pointSize(), 12);
        QVERIFY(label->font().bold());
    }
    if (name == QLatin1String("lcdTop1"))
        QVERIFY(label->font().bold());
    // An equal minimum and maximum fix the width at 30 for the six sign labels, whatever their
    // text.
    if (name.startsWith("lcdGreaterSign")) {
        QCOMPARE(label->minimumWidth(), 30);
        QCOMPARE(label->maximumWidth(), 30);
    }
    if (name == QLatin1String("lcdMain"))
        QCOMPARE(label->minimumWidth(), 120);
}

// Object name and visible text can differ: actionSaveImage reads Save.
void TestWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("onToolbar");

    QTest::newRow("Start") << "actionStart" << "Start" << ":/images/start.png" << false << true;
    QTest::newRow("Pause") << "actionPause" << "Pause" << ":/images/pause.png" << true << true;
    QTest::newRow("Options") << "actionOptions" << "Options" << ":/images/options.png" << false << true;
    QTest::newRow("Clear") << "actionClear" << "Clear" << ":/images/delete.png" << false << true;
    QTest::newRow("Export") << "actionExport" << "Export" << ":/images/export.png" << false << true;
    QTest::newRow("Report") << "actionReport" << "Report" << ":/images/report.png" << false << true;
    QTest::newRow("Sessions") << "actionSessions" << "Sessions" << ":/images/sessions.png" << false << true;
    QTest::newRow("Close") << "actionClose" << "Close" << ":/images/close.png" << false << true;
    QTest::newRow("SaveImage") << "actionSaveImage" << "Save" << ":/images/save.png" << false << false;
    QTest::newRow("Help") << "actionHelp" << "Help" << ":/images/help.png" << false << false;
}

void TestWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(bool, checkable);
    QFETCH(bool, onToolbar);
    auto *action = m_window->findChild<QAction *>(name);
    QVERIFY2(action, qPrintable(name));
    // The window itself must be the parent; findChild() alone would also accept an action that
    // belongs to a deeper child.
    QCOMPARE(action->parent(), m_window.get());
    QCOMPARE(action->text(), text);
    // Only the report's and the sessions' keys are checked here; the keys and tool tips of
    // the others are checked in tst_window_link.
    if (name == QLatin1String("actionReport"))
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    if (name == QLatin1String("actionSessions"))
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QVERIFY(action->isEnabled());
    QCOMPARE(action->isCheckable(), checkable);
    // Holds for Pause too, which can be checked but starts off.
    QVERIFY(!action->isChecked());
    QVERIFY(!action->icon().isNull());
    // An icon made from a missing file is not null by itself, so a pixmap is asked for to prove
    // that an image can be loaded.
    QVERIFY(!action->icon().pixmap(16, 16).isNull());
    // The `:/` prefix makes this a lookup in the resources built into the program, not on the
    // disk.
    QVERIFY2(QFile::exists(icon), qPrintable(icon));
    // Save is reached through the chart's menu and Ctrl+S, Help through F1: on no toolbar,
    // added only to the window itself for their keys.
    QCOMPARE(action->associatedWidgets().contains(find<QToolBar>("toolBarMain")), onToolbar);
    if (!onToolbar)
        QCOMPARE(action->associatedWidgets(), QList<QWidget *>{m_window.get()});
}

void TestWindow::toolbarOrder()
{
    auto *bar = find<QToolBar>("toolBarMain");
    QCOMPARE(bar->iconSize(), QSize(16, 16));
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(!bar->isFloatable());
    const QList<QAction *> items = bar->actions();
    // Eight actions, two separators and one spacer. The count is checked before the fixed indexes
    // 0 to 10 are read.
    QCOMPARE(items.size(), 11);
    QCOMPARE(items[0], find<QAction>("actionStart"));
    QCOMPARE(items[1], find<QAction>("actionPause"));
    QVERIFY(items[2]->isSeparator());
    QCOMPARE(items[3], find<QAction>("actionOptions"));
    QVERIFY(items[4]->isSeparator());
    QCOMPARE(items[5], find<QAction>("actionClear"));
    QCOMPARE(items[6], find<QAction>("actionExport"));
    QCOMPARE(items[7], find<QAction>("actionReport"));
    QCOMPARE(items[8], find<QAction>("actionSessions"));
    // An expanding spacer pushes Close to the right end.
    QWidget *spacer = bar->widgetForAction(items[9]);
    QVERIFY(spacer);
    // widgetForAction() also returns the button of an ordinary action, so it is the size policy
    // that tells the spacer apart.
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(items[10], find<QAction>("actionClose"));
}

void TestWindow::storedButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The rows cast the enum values to int to match this column type.
    QTest::addColumn<int>("mode");
    QTest::newRow("IR") << "btnStoredIR" << "IR" << int(DMMData::dmIR);
    QTest::newRow("Time") << "btnStoredTime" << "TIME" << int(DMMData::dmTime);
    QTest::newRow("PI") << "btnStoredPI" << "PI" << int(DMMData::dmPI);
    QTest::newRow("DAR") << "btnStoredDAR" << "DAR" << int(DMMData::dmDAR);
    QTest::newRow("COMP") << "btnStoredCOMP" << "COMP" << int(DMMData::dmCOMP);
    QTest::newRow("CAP") << "btnStoredCAP" << "CAP" << int(DMMData::dmCAP);
    QTest::newRow("VOLT") << "btnStoredVOLT" << "VOLT" << int(DMMData::dmVOLT);
    QTest::newRow("RES") << "btnStoredRES" << "RES" << int(DMMData::dmRES);
}

void TestWindow::storedButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, mode);
    auto *button = m_window->findChild<QPushButton *>(name);
    QVERIFY2(button, qPrintable(name));
    QCOMPARE(button->text(), text);
    // property() gives an invalid QVariant when no property has this name, and the type check on
    // the next line catches that.
    const QVariant stored = button->property("StoredMode");
    // Checked apart from the value, since toInt() would also convert a string holding the same
    // number.
    QCOMPARE(stored.userType(), int(QMetaType::Int));
    QCOMPARE(stored.toInt(), mode);
    QVERIFY(button->isCheckable());
    // Exclusive among buttons of the same parent, and widgets() requires the eight to share
    // `frame`. Checking one therefore clears the one checked before.
    QVERIFY(button->autoExclusive());
    QVERIFY(!button->autoRepeat());
    QCOMPARE(button->minimumWidth(), 20);
    // IR is the initial mode, so one of the eight rows expects a checked button and seven expect a
    // clear one.
    QCOMPARE(button->isChecked(), mode == DMMData::dmIR);
}

void TestWindow::initialState()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("TemplateWindow"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral(" Orvanta PC Software 1.00"));
    QVERIFY(!m_window->windowIcon().isNull());
    QVERIFY(m_window->parentWidget() == nullptr);

    // isVisible() is false for a child of a window that is not shown. Without this step the checks
    // for hidden widgets below would pass for any child.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!find<QWidget>("toolBar")->isVisible());
    QVERIFY(!find<QFrame>("pnlControl")->isVisible());
    QVERIFY(!find<QTabWidget>("tabWidget")->tabBar()->isVisible());
    QCOMPARE(find<QTabWidget>("tabWidget")->tabText(0), QString());
    QCOMPARE(find<QTabWidget>("tabWidget")->tabPosition(), QTabWidget::North);
    QVERIFY(!find<QTabWidget>("tabWidgetChart")->tabBar()->isVisible());
    QCOMPARE(find<QTabWidget>("tabWidgetChart")->tabText(0), QStringLiteral("Tab 1"));
    auto *pages = find<QTabWidget>("tabWgTV");
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->tabText(0), QStringLiteral("Live"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Stored"));
    QCOMPARE(find<QWidget>("widgetCH1")->minimumSize(), QSize(1000, 600));
    QCOMPARE(find<QFrame>("lcdTesting")->size(), QSize(15, 15));

    // Both tables start on their IR models: ten columns, the first three sized.
    for (const char *name : {"tv1", "tvStored"}) {
        auto *view = find<QTableView>(name);
        QVERIFY2(view->model(), name);
        QCOMPARE(view->model()->columnCount(), 10);
        // The caption is checked besides the count, since a different model could also have ten
        // columns.
        QCOMPARE(view->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("RES"));
        QCOMPARE(view->columnWidth(0), 50);
        QCOMPARE(view->columnWidth(1), 160);
        QCOMPARE(view->columnWidth(2), 50);
    }
    // The checks above would hold for one shared model too. With a single object, both tables
    // would show the same rows.
    QVERIFY(find<QTableView>("tv1")->model() != find<QTableView>("tvStored")->model());
    auto *live = find<QTableView>("tv1");
    QCOMPARE(live->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    QVERIFY(!live->horizontalHeader()->sectionsClickable());
    QCOMPARE(live->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(live->minimumWidth(), 400);
}

void TestWindow::contextMenu_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("entries"); // empty: no menu from the window
    // The order counts. A separator would add an empty text to the list, so the row also rules
    // that out.
    QTest::newRow("chart") << "plot1" << QStringList{"Save", "Logarithmic value axis"};
    QTest::newRow("live table") << "tv1" << QStringList();
    QTest::newRow("reading panel") << "lcd" << QStringList();
}

void TestWindow::contextMenu()
{
    QFETCH(QString, target);
    QFETCH(QStringList, entries);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *widget = m_window->findChild<QWidget *>(target);
    QVERIFY(widget);

    // The menu runs modally; look at it from inside its loop, then dismiss it.
    const int menusBefore = m_window->findChildren<QMenu *>().size();
    QStringList seen;
    bool menuShown = false;
    QTimer poll;
    poll.setInterval(10);
    // The menu's own loop blocks sendEvent(), so the menu can only be reached from a tick inside
    // that loop. Closing it there lets sendEvent() return. With no menu, as for `tv1`, sendEvent()
    // returns without such a loop and `seen` stays empty.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuShown = true;
            for (QAction *action : menu->actions())
                seen << action->text();
            menu->close();
        }
    });
    poll.start();
    const QPoint local = widget->rect().center();
    // Carries both positions, as a real mouse click would. A context menu event that the target
    // ignores is passed up to its parents, so a widget above `plot1` can answer it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, widget->mapToGlobal(local));
    QApplication::sendEvent(widget, &event);
    // Stopped so that the event processing at the end of the test does not tick it again.
    poll.stop();

    QCOMPARE(menuShown, !entries.isEmpty());
    // The texts were copied while the menu was open, as its actions may be gone by now. The last
    // check waits with QTRY_COMPARE because a deferred deletion is carried out by the event loop.
    QCOMPARE(seen, entries);
    // The menu deletes itself on close.
    QTRY_COMPARE(m_window->findChildren<QMenu *>().size(), menusBefore);
}

// Creates the QApplication before the TestWindow object, so the widgets built in init() have one
// to run under.
QTEST_MAIN(TestWindow)
#include "tst_ui_window.moc"
