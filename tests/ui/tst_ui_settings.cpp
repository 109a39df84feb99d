/*
 * Drives a real TemplateWindow and its modal DlgOption against an options.ini in a throwaway
 * working directory, then compares what the dialog shows, what the file holds and which timers the
 * window runs. Qt Test calls init() and cleanup() around each data row, so a row starts in an
 * empty directory. A test writes the file first and builds the window second, because the settings
 * are read at construction. runOptions() opens the dialog and hands it to a callback; viewOf(),
 * readSaved() and timerIntervals() turn the outcome into plain values to compare with the row.
 */
#include "DlgOption.h"
#include "OptionKeys.h"
#include "TemplateWindow.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// What the options dialog shows when it opens.
struct DialogView
{
    QString title;
    QStringList languages;
    QString language;
    bool infinite = false;
    bool pointsEnabled = true;
    int points = 0;
    int interval = 0;
    bool record = false;
};

// Changes made in the dialog before it is closed; -1 leaves a widget alone.
struct DialogEdit
{
    int languageIndex = -1;
    // For 0 and 1 alike, options() sends one click, which toggles the box. A row therefore names
    // the state opposite to the one its file text gives: 0 with no file, where the box starts
    // checked, and 1 with SamplePoints=5, where it starts clear.
    int infinite = -1;
    int points = -1;
    int interval = -1;
    int record = -1;
    bool accept = true; // OK button, or the window frame's close
};

// The settings file as written: the text of each key, null when absent.
struct Saved
{
    QString language;
    QString points;
    QString interval;
    QString record;
};

} // namespace

// QVariant must know both types before addColumn() and QFETCH can carry them. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DialogEdit)
Q_DECLARE_METATYPE(Saved)

// The window's settings: reading at construction, the options dialog, writing on close.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void construction_data();
    void construction();
    void options_data();
    void options();
    void closeWritesAllKeys_data();
    void closeWritesAllKeys();
    void geometryRoundTrip();
    void unwritableFile_data();
    void unwritableFile();

private:
    static void writeFile(const QString &text);
    static Saved readSaved();
    static QList<int> timerIntervals(QObject *object);
    // Triggers Options and runs `act` on the dialog from inside its modal loop.
    static bool runOptions(TemplateWindow &window, const std::function<void(DlgOption &)> &act);
    static DialogView viewOf(DlgOption &dlg);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestSettings::init()
{
    // Taken before the switch below, so cleanup() can go back. The settings file is opened by a
    // relative name, so changing the working directory is enough to give each row its own.
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestSettings::cleanup()
{
    // The directory is left before it is removed, since some platforms refuse to delete a
    // process's current directory.
    QDir::setCurrent(m_oldDir);
    // unwritableFile() may have taken the write permission away, and without it entries inside the
    // directory could not be deleted.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

void TestSettings::writeFile(const QString &text)
{
    QFile file(QString::fromLatin1(OptionKeys::FileName));
    // WriteOnly truncates, so the text replaces whatever a window wrote earlier in the same test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

Saved TestSettings::readSaved()
{
    QSettings settings(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
    auto text = [&](const char *key) {
        const QVariant value = settings.value(QString::fromLatin1(key));
        return value.isValid() ? value.toString() : QString();
    };
    return {text(OptionKeys::Language), text(OptionKeys::SamplePoints),
            text(OptionKeys::SampleInterval), text(OptionKeys::RecordAtTesttime)};
}

QList<int> TestSettings::timerIntervals(QObject *object)
{
    QList<int> intervals;
    // Lists the timers registered for this very object. A QTimer child registers under its own
    // address, so the check covers the window's own timers and not those of its children.
    for (const auto &info : QAbstractEventDispatcher::instance()->registeredTimers(object))
        intervals << info.interval;
    return intervals;
}

// Returns false when no DlgOption was seen, which the callers turn into a failure. `act` has to
// close the dialog, because trigger() does not return while the modal loop runs.
bool TestSettings::runOptions(TemplateWindow &window, const std::function<void(DlgOption &)> &act)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    // The timer must be running before trigger(), as it fires in the dialog's nested event loop.
    // The references stay valid because `poll` and its connection end with this function.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<DlgOption *>(QApplication::activeModalWidget());
        if (dlg && !ran && dlg->isVisible()) {
            // Set before the call: `act` may itself process events, and a further tick must not
            // run it a second time.
            ran = true;
            act(*dlg);
        }
    });
    poll.start();
    window.findChild<QAction *>("actionOptions")->trigger();
    return ran;
}

DialogView TestSettings::viewOf(DlgOption &dlg)
{
    DialogView view;
    view.title = dlg.windowTitle();
    // Joins the visible text and the stored code, as in `Chinese=zh_CN`, so one list comparison
    // covers order, labels and data.
    for (int i = 0; i < dlg.ui->cbbLanguage->count(); ++i)
        view.languages << dlg.ui->cbbLanguage->itemText(i) + "=" + dlg.ui->cbbLanguage->itemData(i).toString();
    view.language = dlg.ui->cbbLanguage->currentText();
    view.infinite = dlg.ui->cbInfinite->isChecked();
    view.pointsEnabled = dlg.ui->spinSamplePoints->isEnabled();
    view.points = dlg.ui->spinSamplePoints->value();
    view.interval = dlg.ui->spinSampleInterval->value();
    view.record = dlg.ui->cbRecordAtTesttimg->isChecked();
    return view;
}

// Each row gives a file text, the dialog it must produce and the file after closing by the frame.
// The dialog and the file may differ: a checked Infinite is saved as -1 while the spin box shows
// 1, and a missing language is saved as 0 while the list shows Chinese.
void TestSettings::construction_data()
{
    QTest::addColumn<QString>("fileText"); // null: no options.ini
    QTest::addColumn<QString>("language"); // shown in the dialog
    QTest::addColumn<bool>("infinite");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("record");
    QTest::addColumn<QList<int>>("timers"); // the window's running timers
    QTest::addColumn<Saved>("saved");       // after closing the dialog by its frame

    QTest::newRow("no file") << QString() << "Chinese" << true << 1 << 0 << false
                             << QList<int>() << Saved{"0", "-1", "0", "false"};
    // The stored interval takes effect in the constructor: 500 in the file gives one timer of 500
    // ms before any dialog is opened.
    QTest::newRow("every key")
        << "[General]\nLanguage=en_US\nSamplePoints=5\nSampleInterval=500\nRecordAtTesttime=true\n"
        << "English" << false << 5 << 500 << true << QList<int>{500}
        << Saved{"en_US", "5", "500", "true"};
    QTest::newRow("zh_CN") << "[General]\nLanguage=zh_CN\n" << "Chinese" << true << 1 << 0
                           << false << QList<int>() << Saved{"zh_CN", "-1", "0", "false"};
    // A code the list does not hold is shown as Chinese, yet it stays in the file, because closing
    // by the frame keeps the value that was read.
    QTest::newRow("unknown language") << "[General]\nLanguage=de_DE\n" << "Chinese" << true << 1
                                      << 0 << false << QList<int>()
                                      << Saved{"de_DE", "-1", "0", "false"};
    // A value the dialog could not have written reads as the default: a SamplePoints of 0
    // or abc would otherwise stop recording for good, without a word.
    QTest::newRow("garbage")
        << "[General]\ngeometry=@ByteArray(junk)\nLanguage=##\nSamplePoints=abc\n"
           "SampleInterval=1.5e3\nRecordAtTesttime=maybe\n"
        << "Chinese" << true << 1 << 0 << false << QList<int>() << Saved{"##", "-1", "0", "false"};
    QTest::newRow("negative interval") << "[General]\nSampleInterval=-100\n" << "Chinese" << true
                                       << 1 << 0 << false << QList<int>()
                                       << Saved{"0", "-1", "0", "false"};
    QTest::newRow("points -5") << "[General]\nSamplePoints=-5\n" << "Chinese" << true << 1 << 0
                               << false << QList<int>() << Saved{"0", "-1", "0", "false"};
    // One more than 999999999, the largest value accepted below; it falls back to -1 instead of
    // being clamped.
    QTest::newRow("points beyond the dialog") << "[General]\nSamplePoints=1000000000\n"
                                              << "Chinese" << true << 1 << 0 << false
                                              << QList<int>() << Saved{"0", "-1", "0", "false"};
    // This number does not fit in a 32-bit int either. The interval ends up as 0 and no timer
    // runs.
    QTest::newRow("interval beyond the dialog") << "[General]\nSampleInterval=99999999999\n"
                                                << "Chinese" << true << 1 << 0 << false
                                                << QList<int>() << Saved{"0", "-1", "0", "false"};
    QTest::newRow("largest points the dialog writes")
        << "[General]\nSamplePoints=999999999\nSampleInterval=250\n" << "Chinese" << false
        << 999999999 << 250 << false << QList<int>{250} << Saved{"0", "999999999", "250", "false"};
    QTest::newRow("interval 1") << "[General]\nSampleInterval=1\n" << "Chinese" << true << 1 << 1
                                << false << QList<int>{1} << Saved{"0", "-1", "1", "false"};
    QTest::newRow("points 0") << "[General]\nSamplePoints=0\n" << "Chinese" << true << 1 << 0
                              << false << QList<int>() << Saved{"0", "-1", "0", "false"};
    // This row and the next three show that the flag is rewritten in one form: FALSE, 0 and an
    // empty text come back as false, and 1 as true.
    QTest::newRow("record FALSE") << "[General]\nRecordAtTesttime=FALSE\n" << "Chinese" << true
                                  << 1 << 0 << false << QList<int>()
                                  << Saved{"0", "-1", "0", "false"};
    QTest::newRow("record 0") << "[General]\nRecordAtTesttime=0\n" << "Chinese" << true << 1 << 0
                              << false << QList<int>() << Saved{"0", "-1", "0", "false"};
    QTest::newRow("record empty") << "[General]\nRecordAtTesttime=\n" << "Chinese" << true << 1
                                  << 0 << false << QList<int>() << Saved{"0", "-1", "0", "false"};
    QTest::newRow("record 1") << "[General]\nRecordAtTesttime=1\n" << "Chinese" << true << 1 << 0
                              << true << QList<int>() << Saved{"0", "-1", "0", "true"};
}

void TestSettings::construction()
{
    QFETCH(QString, fileText);
    QFETCH(QString, language);
    QFETCH(bool, infinite);
    QFETCH(int, points);
    QFETCH(int, interval);
    QFETCH(bool, record);
    QFETCH(QList<int>, timers);
    QFETCH(Saved, saved);
    // A null string means no file at all; an empty one would still create a file.
    if (!fileText.isNull())
        writeFile(fileText);

    TemplateWindow window;
    QCOMPARE(timerIntervals(&window), timers);

    DialogView view;
    QVERIFY(runOptions(window, [&](DlgOption &dlg) {
        // The dialog is read while it is open. The comparisons wait until the loop has ended, so a
        // failed one leaves the test function and not just this lambda.
        view = viewOf(dlg);
        dlg.close();
    }));
    QCOMPARE(view.title, QStringLiteral("Options"));
    QCOMPARE(view.languages, (QStringList{"Chinese=zh_CN", "English=en_US"}));
    QCOMPARE(view.language, language);
    QCOMPARE(view.infinite, infinite);
    QCOMPARE(view.pointsEnabled, !infinite);
    QCOMPARE(view.points, points);
    QCOMPARE(view.interval, interval);
    QCOMPARE(view.record, record);

    // Closing the dialog by its frame keeps every value but still writes the file.
    const Saved after = readSaved();
    QCOMPARE(after.language, saved.language);
    QCOMPARE(after.points, saved.points);
    QCOMPARE(after.interval, saved.interval);
    QCOMPARE(after.record, saved.record);
    QCOMPARE(timerIntervals(&window), timers);
}

void TestSettings::options_data()
{
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<DialogEdit>("edit");
    QTest::addColumn<Saved>("saved");
    QTest::addColumn<QList<int>>("timers");

    const QString none;
    const QString every = "[General]\nLanguage=en_US\nSamplePoints=5\nSampleInterval=500\n"
                          "RecordAtTesttime=true\n";
    DialogEdit ok;
    DialogEdit frame;
    frame.accept = false;

    // OK takes over what the dialog shows, so an untouched language list turns the missing value
    // into zh_CN. The next row closes by the frame and keeps 0.
    QTest::newRow("no key, OK stores Chinese") << none << ok << Saved{"zh_CN", "-1", "0", "false"}
                                               << QList<int>();
    QTest::newRow("no key, frame keeps 0") << none << frame << Saved{"0", "-1", "0", "false"}
                                           << QList<int>();
    DialogEdit english = ok;
    english.languageIndex = 1;
    QTest::newRow("English") << none << english << Saved{"en_US", "-1", "0", "false"} << QList<int>();

    DialogEdit limit = ok;
    limit.infinite = 0;
    QTest::newRow("uncheck Infinite at 1") << none << limit << Saved{"zh_CN", "1", "0", "false"}
                                           << QList<int>();
    limit.points = 250;
    QTest::newRow("limit 250") << none << limit << Saved{"zh_CN", "250", "0", "false"}
                               << QList<int>();
    DialogEdit unlimited = ok;
    unlimited.infinite = 1;
    unlimited.points = 7; // ignored while Infinite is checked
    QTest::newRow("Infinite again") << every << unlimited << Saved{"en_US", "-1", "500", "true"}
                                    << QList<int>{500};

    DialogEdit start = ok;
    start.interval = 500;
    QTest::newRow("interval 0 to 500") << none << start << Saved{"zh_CN", "-1", "500", "false"}
                                       << QList<int>{500};
    DialogEdit stop = ok;
    stop.interval = 0;
    QTest::newRow("interval 500 to 0") << every << stop << Saved{"en_US", "5", "0", "true"}
                                       << QList<int>();
    // Confirming the same interval must leave exactly one 500 ms timer, not two and not none.
    QTest::newRow("interval 500 unchanged") << every << ok << Saved{"en_US", "5", "500", "true"}
                                            << QList<int>{500};
    DialogEdit ignored = frame;
    ignored.interval = 500;
    ignored.record = 1;
    ignored.languageIndex = 1;
    QTest::newRow("frame drops edits") << none << ignored << Saved{"0", "-1", "0", "false"}
                                       << QList<int>();
    DialogEdit record = ok;
    record.record = 0;
    QTest::newRow("record off") << every << record << Saved{"en_US", "5", "500", "false"}
                                << QList<int>{500};
}

void TestSettings::options()
{
    QFETCH(QString, fileText);
    QFETCH(DialogEdit, edit);
    QFETCH(Saved, saved);
    QFETCH(QList<int>, timers);
    if (!fileText.isNull())
        writeFile(fileText);

    TemplateWindow window;
    // The window has read its settings by now. With the file gone, whatever is found later was
    // written after this point from values the window holds.
    QFile::remove(QString::fromLatin1(OptionKeys::FileName));

    QVERIFY(runOptions(window, [&](DlgOption &dlg) {
        if (edit.languageIndex >= 0)
            dlg.ui->cbbLanguage->setCurrentIndex(edit.languageIndex);
        if (edit.infinite >= 0)
            QTest::mouseClick(dlg.ui->cbInfinite, Qt::LeftButton, {},
                              dlg.ui->cbInfinite->rect().center());
        QCOMPARE(dlg.ui->spinSamplePoints->isEnabled(), !dlg.ui->cbInfinite->isChecked());
        // setValue() works on a disabled spin box too, which is how the row with 7 points puts a
        // number behind a checked Infinite.
        if (edit.points >= 0)
            dlg.ui->spinSamplePoints->setValue(edit.points);
        if (edit.interval >= 0)
            dlg.ui->spinSampleInterval->setValue(edit.interval);
        if (edit.record >= 0)
            dlg.ui->cbRecordAtTesttimg->setChecked(edit.record == 1);
        if (edit.accept)
            QTest::mouseClick(dlg.ui->btnOK, Qt::LeftButton);
        else
            dlg.close();
    }));

    // Accepted or not, the file is written again.
    QVERIFY(QFile::exists(QString::fromLatin1(OptionKeys::FileName)));
    const Saved after = readSaved();
    QCOMPARE(after.language, saved.language);
    QCOMPARE(after.points, saved.points);
    QCOMPARE(after.interval, saved.interval);
    QCOMPARE(after.record, saved.record);
    QCOMPARE(timerIntervals(&window), timers);

    // The window keeps the new state: closing it writes the same values.
    window.close();
    const Saved closed = readSaved();
    QCOMPARE(closed.language, saved.language);
    QCOMPARE(closed.points, saved.points);
    QCOMPARE(closed.interval, saved.interval);
    QCOMPARE(closed.record, saved.record);
}

void TestSettings::closeWritesAllKeys_data()
{
    QTest::addColumn<bool>("byAction");
    QTest::newRow("window frame") << false;
    QTest::newRow("Close action") << true;
}

void TestSettings::closeWritesAllKeys()
{
    QFETCH(bool, byAction);
    writeFile("[General]\nSampleInterval=200\n");
    TemplateWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A running timer is needed first, or the check after closing that none is left would prove
    // nothing.
    QCOMPARE(timerIntervals(&window), QList<int>{200});
    QFile::remove(QString::fromLatin1(OptionKeys::FileName));

    if (byAction)
        window.findChild<QAction *>("actionClose")->trigger();
    else
        QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QVERIFY(timerIntervals(&window).isEmpty());

    QSettings settings(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
    // The geometry plus five options. The names are spelled out here instead of taken from
    // OptionKeys, so a changed constant shows up as a changed file format.
    QCOMPARE(settings.allKeys().size(), 6);
    QVERIFY(!settings.value("geometry").toByteArray().isEmpty());
    QCOMPARE(settings.value("Language").toString(), QStringLiteral("0"));
    QCOMPARE(settings.value("SamplePoints").toString(), QStringLiteral("-1"));
    QCOMPARE(settings.value("SampleInterval").toString(), QStringLiteral("200"));
    QCOMPARE(settings.value("RecordAtTesttime").toString(), QStringLiteral("false"));
    QCOMPARE(settings.value("ChartLogScale").toString(), QStringLiteral("false"));
}

void TestSettings::geometryRoundTrip()
{
    const QRect placed(40, 50, 1200, 780);
    QSize layoutSize;
    {
        TemplateWindow window;
        layoutSize = window.size();
        window.setGeometry(placed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.close();
    }
    // If both sizes were equal, the next check could not tell a restored size from the default
    // one.
    QVERIFY(layoutSize != placed.size());
    TemplateWindow again;
    QCOMPARE(again.size(), placed.size());

    // Without a file, or with an unusable geometry, the layout's size stays.
    writeFile("[General]\ngeometry=@ByteArray(not a geometry)\n");
    // The file now holds nothing but the junk, so the expected size is that of the first window,
    // which was built when there was no file.
    TemplateWindow fresh;
    QCOMPARE(fresh.size(), layoutSize);
}

void TestSettings::unwritableFile_data()
{
    QTest::addColumn<bool>("readOnlyDir"); // else options.ini is a directory
    QTest::newRow("read-only working directory") << true;
    QTest::newRow("options.ini is a directory") << false;
}

void TestSettings::unwritableFile()
{
    QFETCH(bool, readOnlyDir);
    if (readOnlyDir) {
        // Without write permission no file can be created in the directory; the execute bit stays
        // so that paths inside it still resolve.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        // Root is not bound by permission bits, so the effect is tried out with another file
        // before the test relies on it.
        QFile probe("probe");
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("this user writes into read-only folders (root)");
    } else {
        QVERIFY(QDir().mkdir(QString::fromLatin1(OptionKeys::FileName)));
    }

    TemplateWindow window;
    QVERIFY(runOptions(window, [&](DlgOption &dlg) {
        dlg.ui->spinSampleInterval->setValue(300);
        QTest::mouseClick(dlg.ui->btnOK, Qt::LeftButton);
    }));
    // Lost silently; the running window keeps what was chosen.
    QCOMPARE(timerIntervals(&window), QList<int>{300});
    // The second dialog can only get 300 from the window, since the file could not be written.
    int shown = -1;
    QVERIFY(runOptions(window, [&](DlgOption &dlg) {
        shown = dlg.ui->spinSampleInterval->value();
        dlg.close();
    }));
    QCOMPARE(shown, 300);
    window.close();
    QCOMPARE(QFileInfo(QString::fromLatin1(OptionKeys::FileName)).isFile(), false);
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_MAIN(TestSettings)
#include "tst_ui_settings.moc"
