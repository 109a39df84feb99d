/*
 * Drives the export, chart image and help actions of a real TemplateWindow and compares the
 * dialogs shown, the files written and the paths handed to the desktop with what is expected. Each
 * test works in its own temporary directory: it builds a window, queues answers on an Operator and
 * then triggers a QAction. The answers have to be queued first, because an action runs its modal
 * dialogs in nested event loops and trigger() returns only after they close. Inside those loops
 * the Operator's timer finds each dialog, records it as a Met and answers it. Desktop is
 * registered as the handler for file URLs, so opened paths end up in a list.
 */
#include "CommandCtrl.h"
#include "DMMData.h"
#include "DataModel.h"
#include "ExportProgressDialog.h"
#include "MyDMM.h"
#include "OptionKeys.h"
#include "ProGlobal.h"
#include "TemplateWindow.h"
#include "VirtualInstrument.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>
#include <qcustomplot.h>

#include <functional>
#include <memory>

namespace {

// One modal dialog as the operator met it.
struct Met
{
    QString kind; // "file" or "message"
    QString title;
    QString text; // a message box's text; a file dialog's name filters
    int icon = 0; // QMessageBox::Icon
    int buttons = 0;
    // Sampled just before the dialog is answered, so it tells the state of the link while the
    // dialog was up.
    bool linkPaused = false;

    // Compares every field, so a test that expects a Met also pins the icon, the button set and
    // the pause state, not just the wording.
    bool operator==(const Met &o) const
    {
        return kind == o.kind && title == o.title && text == o.text && icon == o.icon &&
               buttons == o.buttons && linkPaused == o.linkPaused;
    }
};

// Gives QVERIFY2 a readable failure text. The three strings are filled in by one arg() call, so a
// "%2" inside a title is not replaced by the text; the numbers then take %4 to %6 in turn.
QString describe(const QList<Met> &list)
{
    QStringList out;
    for (const Met &m : list) {
        out << QStringLiteral("%1 title=\"%2\" text=\"%3\" icon=%4 buttons=%5 paused=%6")
                   .arg(m.kind, m.title, m.text)
                   .arg(m.icon)
                   .arg(m.buttons)
                   .arg(m.linkPaused);
    }
    return out.join(QLatin1String(" | "));
}

// The table as shown first, then the files for other programs.
constexpr char ExportFilters[] = "CSV(*.csv);;Spreadsheet (*.xlsx);;CSV for analysis (*.csv)";

// Builds the record expected of a file dialog. Icon and buttons are 0 because Operator::answer()
// leaves them at their defaults for this kind.
Met fileDialog(const char *filters, bool paused)
{
    return {QStringLiteral("file"),
            QStringLiteral("Save As"),
            QString::fromLatin1(filters),
            0,
            0,
            paused};
}

// Builds the record expected of a message box. The title is a null QString, which compares equal
// to an empty one, so the box must have no window title.
Met messageBox(const QString &text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
               bool paused)
{
    return {QStringLiteral("message"), QString(), text, int(icon), int(buttons), paused};
}

// What the operator answers to the next dialog: a name typed into a file dialog (a null
// name cancels it) or a button pressed in a message box.
struct Answer
{
    // A default Answer dismisses either kind of dialog: the null name rejects a file dialog, and
    // NoButton matches no button of a message box. An empty but non-null name still counts as
    // typed.
    QString fileName;
    QMessageBox::StandardButton button = QMessageBox::NoButton;
};

// Plays the operator at the modal dialogs an action opens: answers them in order and
// notes what each showed. A dialog beyond the answers is noted and closed.
class Operator : public QObject
{
public:
    // The callback is asked anew at each dialog, so it must stay callable as long as this object
    // polls. The timer needs a running event loop, which the modal dialogs supply.
    explicit Operator(std::function<bool()> linkPaused) : m_linkPaused(std::move(linkPaused))
    {
        connect(&m_timer, &QTimer::timeout, this, &Operator::poll);
        m_timer.start(10);
    }

    // Answers are matched to dialogs by order alone. The reference returned lets a test chain
    // them, as in type(file).press(QMessageBox::Yes) for a file dialog followed by a question.
    Operator &type(const QString &fileName)
    {
        m_answers << Answer{fileName, QMessageBox::NoButton};
        return *this;
    }
    Operator &cancel()
    {
        m_answers << Answer{};
        return *this;
    }
    Operator &press(QMessageBox::StandardButton button)
    {
        m_answers << Answer{QString(), button};
        return *this;
    }

    QList<Met> met;
    // Zero after an action shows that at least as many dialogs appeared as answers were queued; a
    // longer list in met shows extra ones.
    int answersLeft() const { return m_answers.size(); }

private:
    // Looks at the topmost modal widget on each tick. A dialog that is not yet visible is left for
    // a later tick, so its texts are read only once it is on screen.
    void poll()
    {
        QWidget *widget = QApplication::activeModalWidget();
        if (!widget || !widget->isVisible())
            return;
        // A dialog stays open over many ticks, and without this check it would use up several
        // answers. The QPointers turn null when a dialog is deleted, so a new one at the same
        // address is not taken for a handled one.
        for (const QPointer<QWidget> &done : qAsConst(m_handled)) {
            if (done == widget)
                return;
        }
        m_handled << widget;
        // Answer from a queued call: a dialog that the answer opens in turn (the file
        // dialog's "replace it?") must find this timer free to fire again.
        QPointer<QWidget> guard(widget);
        QMetaObject::invokeMethod(
            this,
            [this, guard] {
                // The dialog may be destroyed between the posting of this call and its run.
                if (guard)
                    answer(guard);
            },
            Qt::QueuedConnection);
    }

    void answer(QWidget *widget)
    {
        // The answer is taken, and the record appended below, before the dialog is acted on.
        // Accepting can open a nested dialog that is handled before this call returns, so any
        // later order would mix up both lists.
        const Answer answer = m_answers.isEmpty() ? Answer{} : m_answers.takeFirst();
        Met m;
        m.title = widget->windowTitle();
        m.linkPaused = m_linkPaused();
        if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
            m.kind = QStringLiteral("file");
            m.text = dialog->nameFilters().join(QLatin1String(";;"));
            met << m;
            // This is the object name of the line edit in Qt's own file dialog. A dialog without
            // such a child is rejected, so the action returns and the test fails on its checks
            // instead of hanging.
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (answer.fileName.isNull() || !edit) {
                dialog->reject();
                return;
            }
            edit->setText(answer.fileName);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs, with its check for an existing file.
            static_cast<QDialog *>(dialog)->accept(); // the Save button
        } else if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            m.kind = QStringLiteral("message");
            m.text = box->text();
            m.icon = box->icon();
            m.buttons = int(box->standardButtons());
            met << m;
            // button() gives null when the box lacks the queued button. The box is then ended with
            // -1, which frees the waiting action.
            QAbstractButton *button = box->button(answer.button);
            if (button)
                button->click();
            else
                box->done(-1);
        } else {
            // Any other modal widget is recorded under its class name, which is how the progress
            // dialog is recognised. It takes an answer from the queue too, if one is left, but is
            // closed whatever that says.
            m.kind = QString::fromLatin1(widget->metaObject()->className());
            met << m;
            widget->close();
        }
    }

    std::function<bool()> m_linkPaused;
    QTimer m_timer;
    QList<Answer> m_answers;
    QList<QPointer<QWidget>> m_handled;
};

// Stands in for the desktop: takes what the shell would open.
class Desktop : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public Q_SLOTS:
    // Stores local paths rather than URLs, so tests can compare them directly with the file names
    // they typed.
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

// Builds a record with fixed values apart from the reading, its unit and the second. The number is
// parsed from the text, so "1.11" also gives 1.11. The second has to lie within 0 to 59 for a
// valid QTime; it also goes into irTime, so 7 gives 0x0107.
QSharedPointer<DMMData> irRecord(const QString &res, const QString &unit, int second)
{
    auto record = QSharedPointer<DMMDataIR>::create();
    record->mode = DMMData::dmIR;
    record->dateTime = QDateTime(QDate(2024, 5, 6), QTime(9, 30, second));
    record->res = {res, res.toDouble(), unit};
    record->lc = {QStringLiteral("0.25"), 0.25, QStringLiteral("uA")};
    record->vset = {QStringLiteral("500"), 500, QStringLiteral("V")};
    record->vout = {QStringLiteral("503"), 503, QStringLiteral("V")};
    record->dar = {QStringLiteral("1.32"), 1.32, QString()};
    record->pi = {QStringLiteral("2.10"), 2.10, QString()};
    record->irTime = quint16(0x0100 + second);
    return record;
}

// The table as the operator reads it, in the file's layout. Ordinary texts only: the
// quoting of special fields is the exporter's own business and tested there.
QByteArray tableText(const QAbstractItemModel *model)
{
    QString text;
    QStringList fields;
    for (int c = 0; c < model->columnCount(); ++c)
        fields << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // The header is a line of its own, so a table with n rows gives n + 1 line ends. The tests
    // that count '\n' rely on this.
    text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (int r = 0; r < model->rowCount(); ++r) {
        fields.clear();
        for (int c = 0; c < model->columnCount(); ++c)
            fields << model->index(r, c).data(Qt::DisplayRole).toString();
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    // The comparison is byte by byte, so units such as GΩ must be encoded as in the exported file,
    // which is in the locale's codec.
    return QTextCodec::codecForLocale()->fromUnicode(text);
}

// The placeholder keeps a file that cannot be opened distinct from one that is empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

const QString exportedText =
    QStringLiteral("The data is exported successfully.\r\nDo you want to open this file?");
const QString exportFailedText = QStringLiteral("The data is exported failed.");
const QString chartText =
    QStringLiteral("The chart is exported successfully.\r\nDo you want to open this file?");
const QString chartFailedText = QStringLiteral("The chart is exported failed.");

} // namespace

// The declarations let these types be test data columns. With Met declared, Qt also accepts
// QList<Met>. They have to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(Met)

// The window's Export, Save (chart image) and Help actions, driven through their dialogs.
class TestWindowActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void exportWritesPageOnShow_data();
    void exportWritesPageOnShow();
    void exportFails_data();
    void exportFails();
    void exportCancelled();
    void exportStoppedMidway();
    void exportMeetsCloseAndExport_data();
    void exportMeetsCloseAndExport();
    void windowGoneDuringExport();
    void saveImage_data();
    void saveImage();
    void help_data();
    void help();
    void recordedSessionExports();

private:
    void makeWindow(const QString &language = QString());
    // Searches the window's children at all depths by object name, and gives null if none of that
    // name and type exists.
    template <class T> T *find(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    // Asks the view for its model on each call, because the view can be switched to another table.
    // The result is null when the model is not a DataModel.
    DataModel *tableModel(const char *view)
    {
        return qobject_cast<DataModel *>(find<QTableView>(view)->model());
    }
    // Looks only at direct children of MyDMM. With no CommandCtrl there, as may be the case
    // without a link, the answer is false. The window must exist when this is called.
    bool linkPaused()
    {
        auto *ctrl = m_window->findChild<MyDMM *>()->findChild<CommandCtrl *>(
            QString(), Qt::FindDirectChildrenOnly);
        return ctrl && ctrl->pause();
    }
    // The lambda reads m_window at each dialog, not now, so the window has to be alive whenever a
    // dialog is answered.
    std::unique_ptr<Operator> makeOperator()
    {
        return std::make_unique<Operator>([this] { return linkPaused(); });
    }
    void fillTables();
    QString path(const QString &name) const { return m_dir->filePath(name); }

    QString m_oldDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TemplateWindow> m_window;
    Desktop m_desktop;
};

void TestWindowActions::initTestCase()
{
    // Set once, before the first window is built.
    ProGlobal::instance()->setAppTitle(QString::fromLatin1(Project_Title));
    ProGlobal::instance()->setAppVersion(QString::fromLatin1(Project_Version));
    // Nothing may reach a real desktop application.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_desktop, "open");
    m_oldDir = QDir::currentPath();
}

void TestWindowActions::cleanupTestCase()
{
    // Removed while m_desktop still exists, so the handler is not left pointing at a destroyed
    // object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDir::setCurrent(m_oldDir);
}

void TestWindowActions::init()
{
    // A fresh working directory each time: options.ini and the files the actions write.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_desktop.opened.clear();
}

void TestWindowActions::cleanup()
{
    // The window goes first, while its working directory still exists. The process then leaves
    // that directory before it is deleted, since some platforms refuse to remove the current
    // directory.
    m_window.reset();
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

void TestWindowActions::makeWindow(const QString &language)
{
    // The language has to be on disk before the window is constructed. The QSettings object writes
    // its file when it is destroyed at the end of this block. Its relative name resolves to the
    // temporary directory set in init().
    if (!language.isNull()) {
        QSettings settings(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
        settings.setValue(QString::fromLatin1(OptionKeys::Language), language);
    }
    m_window = std::make_unique<TemplateWindow>();
    m_window->resize(900, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Different rows on the two pages, so a file from the wrong table shows.
void TestWindowActions::fillTables()
{
    // Besides the readings and units, the row counts differ: two live rows against three stored
    // ones.
    DataModel *live = tableModel("tv1");
    DataModel *stored = tableModel("tvStored");
    QVERIFY(live && stored);
    live->addData(irRecord(QStringLiteral("1.11"), QString::fromUtf8("GΩ"), 1));
    live->addData(irRecord(QStringLiteral("2.22"), QString::fromUtf8("GΩ"), 2));
    stored->addData(irRecord(QStringLiteral("7.77"), QString::fromUtf8("MΩ"), 7));
    stored->addData(irRecord(QStringLiteral("8.88"), QString::fromUtf8("MΩ"), 8));
    stored->addData(irRecord(QStringLiteral("9.99"), QString::fromUtf8("TΩ"), 9));
    QCOMPARE(live->rowCount(), 2);
    QCOMPARE(stored->rowCount(), 3);
}

void TestWindowActions::exportWritesPageOnShow_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QMessageBox::StandardButton>("open");

    QTest::newRow("live page, opened") << 0 << false << QMessageBox::Yes;
    QTest::newRow("stored page, not opened") << 1 << false << QMessageBox::No;
    QTest::newRow("stored page, opened") << 1 << false << QMessageBox::Yes;
    // The old file of 4096 bytes is longer than the two-row table, so an export that did not
    // truncate it would leave a tail of 'x' and fail the byte comparison.
    QTest::newRow("live page over a longer file") << 0 << true << QMessageBox::No;
}

// Runs one export from dialog to file. Over an existing file three dialogs are expected: the file
// dialog, its replace question and the offer to open the result. Otherwise the replace question
// drops out.
void TestWindowActions::exportWritesPageOnShow()
{
    QFETCH(int, page);
    QFETCH(bool, existing);
    QFETCH(QMessageBox::StandardButton, open);

    makeWindow();
    fillTables();
    find<QTabWidget>("tabWgTV")->setCurrentIndex(page);
    const QString file = path(QStringLiteral("table.csv"));
    if (existing) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
    }

    auto op = makeOperator();
    op->type(file);
    if (existing)
        op->press(QMessageBox::Yes); // the dialog's own "replace it?"
    op->press(open);
    find<QAction>("actionExport")->trigger();

    QList<Met> expected{fileDialog(ExportFilters, true)};
    if (existing) {
        // Title and text of the replace question belong to Qt and vary with version and language,
        // so they are copied from what was met; kind, icon, buttons and pause state are still
        // checked. value(1) gives a default Met if the list is too short, so the comparison fails
        // without an out-of-range access.
        expected << Met{QStringLiteral("message"),
                        op->met.value(1).title,
                        op->met.value(1).text,
                        QMessageBox::Warning,
                        int(QMessageBox::Yes | QMessageBox::No),
                        true};
    }
    expected << messageBox(exportedText, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                           true);
    QVERIFY2(op->met == expected, qPrintable(describe(op->met)));
    QCOMPARE(op->answersLeft(), 0);

    const QByteArray written = readAll(file);
    QCOMPARE(written, tableText(tableModel(page == 0 ? "tv1" : "tvStored")));
    QCOMPARE(m_desktop.opened, open == QMessageBox::Yes ? QStringList{file} : QStringList{});
    // The link must be paused during the dialogs, as the records above demand, and running again
    // once the action has returned.
    QVERIFY(!linkPaused());
}

void TestWindowActions::exportFails_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("exists"); // the file dialog asks before replacing it

    QTest::newRow("missing folder") << QStringLiteral("no/such/folder/table.csv") << false;
    // Where this device exists it can be opened but writes to it fail for lack of space. The
    // failure thus comes while writing, whereas the missing folder fails on opening.
    QTest::newRow("full disk") << QStringLiteral("/dev/full") << true;
}

void TestWindowActions::exportFails()
{
    QFETCH(QString, file);
    QFETCH(bool, exists);
    if (file.startsWith(QLatin1Char('/')) && !QFileInfo::exists(file))
        QSKIP("no such device here");
    // Anchors the missing folder inside the temporary directory, where it is known not to exist.
    if (QDir::isRelativePath(file))
        file = path(file);

    makeWindow();
    fillTables();
    auto op = makeOperator();
    op->type(file);
    if (exists)
        op->press(QMessageBox::Yes);
    op->press(QMessageBox::Ok);
    find<QAction>("actionExport")->trigger();

    // The counts are the file dialog and the failure message, plus the replace question when the
    // target exists. That middle dialog is counted but not compared.
    QCOMPARE(op->met.size(), exists ? 3 : 2);
    QCOMPARE(op->met.first(), fileDialog(ExportFilters, true));
    QVERIFY2(op->met.last() ==
                 messageBox(exportFailedText, QMessageBox::Information, QMessageBox::Ok, true),
             qPrintable(describe(op->met)));
    QVERIFY(m_desktop.opened.isEmpty());
    QVERIFY(!linkPaused());
}

void TestWindowActions::exportCancelled()
{
    makeWindow();
    fillTables();
    auto op = makeOperator();
    op->cancel();
    find<QAction>("actionExport")->trigger();

    QVERIFY2(op->met == QList<Met>{fileDialog(ExportFilters, true)}, qPrintable(describe(op->met)));
    // No file at all may be there, which also means that showing the window and cancelling left no
    // settings file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{});
    QVERIFY(m_desktop.opened.isEmpty());
    QVERIFY(!linkPaused());
}

// A long export shows its progress; closed (Cancel), it leaves the earlier file as it was
// and says nothing more.
void TestWindowActions::exportStoppedMidway()
{
    makeWindow();
    DataModel *live = tableModel("tv1");
    // So many rows keep the export busy long enough for the progress dialog to come up. The modulo
    // keeps the seconds valid.
    for (int i = 0; i < 100000; ++i)
        live->addData(irRecord(QStringLiteral("1.11"), QString::fromUtf8("GΩ"), i % 60));
    const QString file = path(QStringLiteral("long.csv"));
    const QByteArray old = "the earlier export\n";
    {
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(old);
    }
    // The delay is a static setting shared by later exports, so it is put back right after the
    // action. With 0 the dialog need not wait for time to pass.
    ExportProgressDialog::setShowAfter(0);
    auto op = makeOperator();
    // Two answers for three dialogs: the progress dialog finds the queue empty and is closed as an
    // unknown kind.
    op->type(file).press(QMessageBox::Yes); // the dialog's own "replace it?"
    find<QAction>("actionExport")->trigger();
    ExportProgressDialog::setShowAfter(500);

    QCOMPARE(op->met.size(), 3);
    QCOMPARE(op->met.at(2).kind, QStringLiteral("ExportProgressDialog"));
    QCOMPARE(readAll(file), old);
    // The earlier file must be the only one left, so a stopped export may not leave a partial or
    // temporary file beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("long.csv")});
    QVERIFY(m_desktop.opened.isEmpty());
    QVERIFY(!linkPaused());
}

void TestWindowActions::exportMeetsCloseAndExport_data()
{
    QTest::addColumn<QString>("meanwhile"); // what the operator does while the export waits
    QTest::addColumn<QList<Met>>("dialogs");
    QTest::newRow("Close: the export gives up") << QStringLiteral("actionClose") << QList<Met>{};
    QTest::newRow("Export again: one export, the link stays paused")
        << QStringLiteral("actionExport") << QList<Met>{fileDialog(ExportFilters, true)};
}

// The export waits half a second in the event loop before its dialog, while records keep
// arriving and every action stays live.
void TestWindowActions::exportMeetsCloseAndExport()
{
    QFETCH(QString, meanwhile);
    QFETCH(QList<Met>, dialogs);

    makeWindow();
    fillTables();
    auto op = makeOperator();
    // Two cancels are queued though one dialog at most is expected. A second file dialog would
    // then be closed like the first and show up in met.
    op->cancel().cancel();
    // 100 ms falls well within the wait before the dialog, so the second action runs nested inside
    // the first. The window as context drops the timer if the window is destroyed earlier.
    QTimer::singleShot(100, m_window.get(), [this, meanwhile] {
        find<QAction>(qPrintable(meanwhile))->trigger();
    });
    find<QAction>("actionExport")->trigger();

    QVERIFY2(op->met == dialogs, qPrintable(describe(op->met)));
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList{});
    QVERIFY(!linkPaused());
}

void TestWindowActions::windowGoneDuringExport()
{
    makeWindow();
    QPointer<TemplateWindow> window(m_window.get());
    // Destroys the window from inside the event loop in which its own slot is waiting. The slot
    // then has to return without touching the deleted object.
    QTimer::singleShot(100, [this] { m_window.reset(); });
    // Calls the slot directly by name, so no QAction::trigger() is on the stack when the window
    // and its actions are deleted.
    QMetaObject::invokeMethod(window, "on_actionExport_triggered", Qt::DirectConnection);
    QVERIFY(window.isNull());
}

void TestWindowActions::saveImage_data()
{
    QTest::addColumn<QString>("name");      // null: the file dialog is cancelled
    QTest::addColumn<QByteArray>("format"); // empty: nothing may be written
    QTest::addColumn<QMessageBox::StandardButton>("answer");

    QTest::newRow("png") << QStringLiteral("chart.png") << QByteArray("png") << QMessageBox::No;
    // The suffix must be matched without regard to case, while the file keeps the name as typed.
    QTest::newRow("PNG in capitals")
        << QStringLiteral("CHART.PNG") << QByteArray("png") << QMessageBox::Yes;
    // The expected value is the format name that QImageReader reports, which is "jpeg" for a .jpg
    // file.
    QTest::newRow("jpg") << QStringLiteral("chart.jpg") << QByteArray("jpeg") << QMessageBox::No;
    QTest::newRow("bmp") << QStringLiteral("chart.bmp") << QByteArray("bmp") << QMessageBox::No;
    QTest::newRow("pdf") << QStringLiteral("chart.pdf") << QByteArray("pdf") << QMessageBox::Yes;
    QTest::newRow("no suffix") << QStringLiteral("chart") << QByteArray() << QMessageBox::Ok;
    QTest::newRow("unknown suffix")
        << QStringLiteral("chart.xyz") << QByteArray() << QMessageBox::Ok;
    QTest::newRow("missing folder")
        << QStringLiteral("no/such/chart.png") << QByteArray() << QMessageBox::Ok;
    QTest::newRow("cancelled") << QString() << QByteArray() << QMessageBox::NoButton;
}

void TestWindowActions::saveImage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QMessageBox::StandardButton, answer);

    makeWindow();
    const QString file = name.isNull() ? QString() : path(name);
    auto op = makeOperator();
    if (file.isNull())
        op->cancel();
    else
        op->type(file).press(answer);
    find<QAction>("actionSaveImage")->trigger();

    // The image save leaves the link running.
    QList<Met> expected{fileDialog("File(*.jpg *.png *.bmp *.pdf)", false)};
    if (!file.isNull() && !format.isEmpty()) {
        expected << messageBox(chartText, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                               false);
    } else if (!file.isNull()) {
        expected << messageBox(chartFailedText, QMessageBox::Information, QMessageBox::Ok, false);
    }
    QVERIFY2(op->met == expected, qPrintable(describe(op->met)));

    // An empty format covers both the failures and the cancelled dialog. No file may be left in
    // either case, not even an empty one.
    if (format.isEmpty()) {
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{});
        QVERIFY(m_desktop.opened.isEmpty());
        return;
    }
    QCOMPARE(m_desktop.opened, answer == QMessageBox::Yes ? QStringList{file} : QStringList{});
    // QImageReader is not used for PDF; the file's leading signature is checked instead.
    if (format == "pdf") {
        QVERIFY(readAll(file).startsWith("%PDF"));
        return;
    }
    QImageReader reader(file);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY(!image.isNull());
    // The chart at its size on screen, recorded at 96 dots per inch.
    QCOMPARE(image.size(), find<QCustomPlot>("plot1")->size());
    // Image files hold the resolution in whole dots per metre. 96 / 0.0254 is about 3779.5, stored
    // as 3780 for example; 3780 * 0.0254 is 96.01, which rounds back to 96.
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 96);
    QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), 96);
}

void TestWindowActions::help_data()
{
    QTest::addColumn<QString>("language"); // null: no settings file
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("present");

    const QString english = QStringLiteral("User Manual");
    const QString chinese = QString::fromUtf8("用户手册");
    QTest::newRow("zh_CN") << QStringLiteral("zh_CN") << chinese << false;
    QTest::newRow("en_US") << QStringLiteral("en_US") << english << false;
    QTest::newRow("en_US, manual present") << QStringLiteral("en_US") << english << true;
    // The language is compared exactly, including case; any other value or none leads to the
    // English folder.
    QTest::newRow("zh_cn is not zh_CN") << QStringLiteral("zh_cn") << english << false;
    QTest::newRow("no settings") << QString() << english << false;
}

void TestWindowActions::help()
{
    QFETCH(QString, language);
    QFETCH(QString, folder);
    QFETCH(bool, present);

    const QString manualDir = QCoreApplication::applicationDirPath() + QLatin1Char('/') + folder;
    const QString manual = manualDir + QStringLiteral("/Lumetto.pdf");
    // Used as a scope guard: the deleter runs on every way out of the test, a failed check
    // included. The pointer is only a non-null token, since unique_ptr skips its deleter for null.
    std::unique_ptr<void, std::function<void(void *)>> removeManual;
    if (present) {
        // An existing folder is left alone, because the guard set below removes the whole folder
        // with its contents.
        if (QFileInfo::exists(manualDir))
            QSKIP("a manual folder already lies beside the test");
        QVERIFY(QDir().mkpath(manualDir));
        removeManual = {this, [manualDir](void *) { QDir(manualDir).removeRecursively(); }};
        QFile pdf(manual);
        // An empty file is enough, as only its existence matters here.
        QVERIFY(pdf.open(QIODevice::WriteOnly));
    } else if (QFileInfo::exists(manual)) {
        QSKIP("a manual lies beside the test");
    }

    makeWindow(language);
    auto op = makeOperator();
    // Has to be set before the action runs. The test fails if the exact debug message does not
    // arrive, so this also checks that the action reports whether the manual exists.
    QTest::ignoreMessage(QtDebugMsg, present ? "true" : "false");
    find<QAction>("actionHelp")->trigger();

    // Opened whether or not it is there; nothing is shown to the operator.
    QCOMPARE(m_desktop.opened, QStringList{manual});
    QVERIFY2(op->met.isEmpty(), qPrintable(describe(op->met)));
}

// The whole road: a virtual instrument streams live readings and then its memory, the
// window records them, and both pages are exported as the operator sees them.
void TestWindowActions::recordedSessionExports()
{
    QString error;
    // The scenario and the instrument count are set before the window starts its link. The script
    // holds three live IR readings, then one stored IR record and two stored PI records.
    QVERIFY2(VirtualInstrument::useScenarioText(
                 QString::fromUtf8(
                     "interval 30\n"
                     "live IR vset=500 vout=498 res=1.50GΩ lc=0.33nA testing=1 irTime=00:05\n"
                     "live IR vset=500 vout=499 res=2.75GΩ lc=0.18nA testing=1 irTime=00:06\n"
                     "live IR vset=500 vout=500 res=12.0TΩ resOver=1 lc=0.01nA testing=1 "
                     "irTime=00:07\n"
                     "pause 300\n"
                     "stored IR vset=1000 vout=999 res=10.0TΩ resOver=1 lc=0.10nA irTime=00:30\n"
                     "stored PI vset=2500 vout=2500 res=2.72GΩ res2=9.20GΩ piValue=3.38 "
                     "testTime=10:00 timeSet=01:00 timeSet2=10:00\n"
                     "stored PI vset=1000 vout=1001 res=1.10GΩ res2=2.20GΩ piValue=2.00 "
                     "testTime=10:00 timeSet=01:00 timeSet2=10:00\n"),
                 &error),
             qPrintable(error));
    VirtualInstrument::setInstrumentCount(1);

    makeWindow();
    auto starter = makeOperator(); // a device chooser or a warning would be an error
    find<QAction>("actionStart")->trigger();
    QVERIFY2(starter->met.isEmpty(), qPrintable(describe(starter->met)));
    // Only one Operator may poll at a time; two would compete for the same dialog. This one goes
    // before the export's own is created.
    starter.reset();
    QVERIFY(m_window->findChild<MyDMM *>()->actived());

    auto *tabs = find<QTabWidget>("tabWgTV");
    // The memory transfer brings the Stored page to the front, showing the last mode's table.
    QTRY_COMPARE_WITH_TIMEOUT(tableModel("tvStored")->rowCount(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentIndex(), 1, 5000);
    QCOMPARE(tableModel("tv1")->rowCount(), 3);
    QCOMPARE(tableModel("tvStored")->getData().first()->mode, DMMData::dmPI);
    find<QAction>("actionStart")->trigger(); // the link is closed again
    QVERIFY(!m_window->findChild<MyDMM *>()->actived());

    const QString storedFile = path(QStringLiteral("stored.csv"));
    auto op = makeOperator();
    op->type(storedFile).press(QMessageBox::No);
    find<QAction>("actionExport")->trigger();
    QCOMPARE(op->met.size(), 2);
    QCOMPARE(op->met.last().text, exportedText);
    const QByteArray stored = readAll(storedFile);
    QCOMPARE(stored, tableText(find<QTableView>("tvStored")->model()));
    // One header line and two PI rows.
    QCOMPARE(stored.count('\n'), 3);
    QVERIFY(stored.contains("3.38") && stored.contains("2.00"));

    tabs->setCurrentIndex(0);
    QCOMPARE(tableModel("tv1")->rowCount(), 3);
    const QString liveFile = path(QStringLiteral("live.csv"));
    // The old Operator is replaced, so met starts empty and the counts below cover this export
    // alone.
    op = makeOperator();
    op->type(liveFile).press(QMessageBox::No);
    find<QAction>("actionExport")->trigger();
    QCOMPARE(op->met.size(), 2);
    QCOMPARE(op->met.last().text, exportedText);
    const QByteArray live = readAll(liveFile);
    QCOMPARE(live, tableText(find<QTableView>("tv1")->model()));
    // One header line and the three live readings, which the memory transfer must have left
    // untouched.
    QCOMPARE(live.count('\n'), 4);
    QVERIFY(live.contains("1.50") && live.contains("2.75"));
    QVERIFY(m_desktop.opened.isEmpty());
}

// Creates the QApplication and runs the private slots as tests. The moc output is included below
// because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestWindowActions)
#include "tst_window_actions.moc"
