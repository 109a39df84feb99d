/*
 * Drives the Report dialog through its own widgets with made-up readings and checks the figures
 * text, the remembered form, the written PDF and the layout. Each test builds its records with
 * session() or a variant of it, hands them to a dialog, sets form fields and reads the result
 * back. init() and cleanup() run around every test and give it an empty current directory, so one
 * test's files do not reach the next. The test of earlier reports also needs the pdftotext
 * program.
 */
#include "../report/ReportFixture.h"
#include "OptionKeys.h"
#include "ReportDialog.h"
#include "SessionStore.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace ReportFixture;

// The Report dialog offscreen: figures at once, the form remembered, the PDF written.
class TestReportDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void figuresFollowTheForm();
    void formIsRemembered();
    void savesPdf();
    void savedPdfShowsEarlierTests();
    void sessionWithoutTest();
    void figuresNotCutOff();

private:
    QString m_oldDir;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// An idle reading, a short first test, then ten minutes on a winding that polarizes
// (R = 1 GΩ · (t / 60 s)^0.4).
QVector<QSharedPointer<DMMData>> session()
{
    // Makes 44 readings: one idle, two testing, one idle, then 40 testing from 15 s to 600 s. The
    // idle reading in the middle separates the two tests, which is why the dialog counts 2.
    QVector<QSharedPointer<DMMData>> list;
    list << liveRecord(DMMData::dmIR, 0, false);
    list << liveRecord(DMMData::dmIR, 1, true, 0.5) << liveRecord(DMMData::dmIR, 2, true, 0.6);
    list << liveRecord(DMMData::dmIR, 2, false);
    // Steps of 15 s land exactly on the two moments that matter: 60 s gives 1 GΩ and 600 s gives
    // 10^0.4, about 2.51 GΩ. Their ratio is the PI.
    for (int t = 15; t <= 600; t += 15)
        list << liveRecord(DMMData::dmIR, t, true, std::pow(t / 60.0, 0.4));
    return list;
}

} // namespace

void TestReportDialog::init()
{
    // The old directory must be noted before the change, as cleanup() goes back to it. A relative
    // file name opened during a test then resolves inside the temporary directory.
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestReportDialog::cleanup()
{
    // Leave the directory before deleting it: resetting the pointer removes it from disk, and some
    // platforms refuse to remove the current directory.
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

void TestReportDialog::figuresFollowTheForm()
{
    // No test is selected here, yet the next checks find the 1-minute value of the long test, so
    // the dialog must not start on the short one.
    ReportDialog dialog(session());
    QCOMPARE(dialog.testCount(), 2);
    // No temperature yet: nothing corrected, nothing passed.
    QVERIFY2(dialog.figuresText().contains(QStringLiteral("incomplete")), qPrintable(dialog.figuresText()));
    QVERIFY(dialog.figuresText().contains(QStringLiteral("1.00 GΩ")));

    // The value is corrected to 40 °C and halves for each 10 °C below that: 1 GΩ at 20 °C becomes
    // 1 / 2 / 2 = 250 MΩ.
    dialog.temperatureBox()->setValue(20.0);
    QVERIFY(dialog.figuresText().contains(QStringLiteral("250 MΩ")));
    QVERIFY(dialog.figuresText().contains(QStringLiteral(">pass<")));

    // Random-wound at 60 °C: 4 GΩ against 5 MΩ; class A does not change a PI of 2.51.
    dialog.temperatureBox()->setValue(60.0);
    dialog.windingBox()->setCurrentIndex(dialog.windingBox()->findData(QStringLiteral("random")));
    QVERIFY(dialog.figuresText().contains(QStringLiteral("4.00 GΩ")));
    QVERIFY(dialog.figuresText().contains(QStringLiteral("5.00 MΩ")));

    // The short first test has no 1-minute reading.
    dialog.selectTest(0);
    QVERIFY(dialog.figuresText().contains(QStringLiteral("a reading is missing")));
}

void TestReportDialog::formIsRemembered()
{
    {
        // The inner block destroys this dialog before the settings file is read and the next
        // dialog is built.
        ReportDialog dialog(session());
        dialog.assetEdit()->setText(QStringLiteral("Pump motor M3"));
        dialog.operatorEdit()->setText(QStringLiteral("J. Doe"));
        dialog.temperatureBox()->setValue(35.5);
        dialog.classBox()->setCurrentIndex(dialog.classBox()->findData(QStringLiteral("B")));
        dialog.windingBox()->setCurrentIndex(dialog.windingBox()->findData(QStringLiteral("pre1970")));
        dialog.ratedKvBox()->setValue(6.6);
    }
    QSettings settings(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
    // Choices are stored as their data keys, not as list positions or shown texts, so these
    // strings must stay the same for old settings to load.
    QCOMPARE(settings.value(OptionKeys::ReportClass).toString(), QStringLiteral("B"));
    QCOMPARE(settings.value(OptionKeys::ReportWinding).toString(), QStringLiteral("pre1970"));

    ReportDialog again(session());
    const ReportOptions o = again.options();
    QCOMPARE(o.asset, QStringLiteral("Pump motor M3"));
    QCOMPARE(o.operatorName, QStringLiteral("J. Doe"));
    QCOMPARE(o.temperatureC.value(), 35.5);
    QCOMPARE(o.thermalClass, ReportOptions::ThermalClass::B);
    QCOMPARE(o.winding, ReportOptions::Winding::Pre1970);
    QCOMPARE(o.ratedKv.value(), 6.6);

    // "Not given" is remembered as not given, not as the lowest number.
    again.temperatureBox()->setValue(again.temperatureBox()->minimum());
    again.ratedKvBox()->setValue(again.ratedKvBox()->minimum());
    // The second dialog is still alive here, so a changed field must reach the settings at once
    // and not only when the dialog is closed or destroyed.
    ReportDialog third(session());
    QVERIFY(!third.options().temperatureC);
    QVERIFY(!third.options().ratedKv);
}

void TestReportDialog::savesPdf()
{
    ReportDialog dialog(session());
    const QString path = m_dir->filePath(QStringLiteral("report.pdf"));
    QString error;
    QVERIFY2(dialog.savePdf(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Looks at the PDF signature, so an empty file or one of another format fails even if
    // savePdf() reported success.
    QVERIFY(file.read(5) == "%PDF-");
}

// The same asset reported from two sessions of the store: the second PDF lists the first.
void TestReportDialog::savedPdfShowsEarlierTests()
{
    SessionStore store;
    QVERIFY(store.open(m_dir->filePath(QStringLiteral("store.sqlite"))));
    const qint64 first = store.beginSession(QStringLiteral("/dev/hidraw0"), QString());
    const qint64 second = store.beginSession(QStringLiteral("/dev/hidraw0"), QString());
    store.endSession();

    // Dates a fresh set of records 15 s apart, the first at 09:00:15. Each call to session()
    // creates new records, so dating one day's set does not alter the other's.
    const auto onDay = [](int day) {
        QVector<QSharedPointer<DMMData>> records = session();
        QDateTime t(QDate(2026, 3, day), QTime(9, 0));
        for (const auto &r : records)
            r->dateTime = (t = t.addSecs(15));
        return records;
    };
    // Returns the words of the saved PDF, or the error texts if saving or storing failed; the
    // checks on the second report then print that text as their message.
    const auto save = [&](qint64 id, int day, double temperature, const QString &name) {
        ReportDialog dialog(onDay(day));
        dialog.setStore(&store, id);
        dialog.assetEdit()->setText(QStringLiteral("Pump motor M3"));
        dialog.temperatureBox()->setValue(temperature);
        QString error;
        const QString path = m_dir->filePath(name);
        if (!dialog.savePdf(path, &error) || !dialog.storeError().isEmpty())
            return error + dialog.storeError();
        QProcess text;
        // The "-" sends the text to standard output. simplified() turns line breaks into single
        // spaces, so a phrase that wraps in the PDF is still found.
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        text.waitForFinished(30000);
        return QString::fromUtf8(text.readAllStandardOutput()).simplified();
    };
    // The order counts: this report must be saved first, with nothing before it to list, so that
    // the second has an earlier test to show.
    QVERIFY(!save(first, 2, 30.0, QStringLiteral("first.pdf")).contains(QLatin1String("Earlier tests")));
    const QString words = save(second, 9, 40.0, QStringLiteral("second.pdf"));
    QVERIFY2(words.contains(QLatin1String("Earlier tests of this asset")), qPrintable(words));
    QVERIFY2(words.contains(QLatin1String("2026-03-02")), qPrintable(words));
    // 1 GΩ at 30 °C is 500 MΩ at 40 °C.
    QVERIFY2(words.contains(QStringLiteral("500 MΩ")), qPrintable(words));
}

void TestReportDialog::sessionWithoutTest()
{
    // Neither reading makes a test: the IR one is idle, and the CAP one is marked as testing but
    // its mode is not one that gives a report.
    QVector<QSharedPointer<DMMData>> idle{liveRecord(DMMData::dmIR, 0, false),
                                          liveRecord(DMMData::dmCAP, 0, true)};
    ReportDialog dialog(idle);
    QCOMPARE(dialog.testCount(), 0);
    QVERIFY(!dialog.saveButton()->isEnabled());
    QString error;
    // Saving is refused by the function itself and not only by the disabled button, and the caller
    // gets a reason.
    QVERIFY(!dialog.savePdf(m_dir->filePath(QStringLiteral("none.pdf")), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestReportDialog)
// Shown at the size it asks for, the figures and the note under them have the height
// their wrapped lines need, and the buttons sit below them.
void TestReportDialog::figuresNotCutOff()
{
    // The empty list covers a dialog without tests; qMax below still gives it one pass, with
    // selectTest(0) called although there is no test 0.
    for (const QVector<QSharedPointer<DMMData>> &records : {session(), QVector<QSharedPointer<DMMData>>{}}) {
        ReportDialog dialog(records);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLabel *figures = nullptr;
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->wordWrap())
                figures = label;
        }
        QVERIFY(figures);
        const auto *buttons = dialog.findChild<QDialogButtonBox *>();
        for (int test = 0; test < qMax(1, dialog.testCount()); ++test) {
            dialog.selectTest(test);
            // Another test can change the length of the text, so the dialog is resized and pending
            // layout events are handled before anything is measured.
            dialog.adjustSize();
            QCoreApplication::processEvents();
            QVERIFY2(figures->height() >= figures->heightForWidth(figures->width()),
                     qPrintable(QStringLiteral("%1 px for text of %2 px").arg(figures->height())
                                    .arg(figures->heightForWidth(figures->width()))));
            QVERIFY(figures->geometry().bottom() < buttons->geometry().top());
        }
    }
}

#include "tst_report_dialog.moc"
