#include "../report/ReportFixture.h"
#include "OptionKeys.h"
#include "ReportDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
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
    void sessionWithoutTest();

private:
    QString m_oldDir;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// An idle reading, a short first test, then ten minutes on a winding that polarizes
// (R = 1 GΩ · (t / 60 s)^0.4).
QVector<QSharedPointer<DMMData>> session()
{
    QVector<QSharedPointer<DMMData>> list;
    list << liveRecord(DMMData::dmIR, 0, false);
    list << liveRecord(DMMData::dmIR, 1, true, 0.5) << liveRecord(DMMData::dmIR, 2, true, 0.6);
    list << liveRecord(DMMData::dmIR, 2, false);
    for (int t = 15; t <= 600; t += 15)
        list << liveRecord(DMMData::dmIR, t, true, std::pow(t / 60.0, 0.4));
    return list;
}

} // namespace

void TestReportDialog::init()
{
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestReportDialog::cleanup()
{
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

void TestReportDialog::figuresFollowTheForm()
{
    ReportDialog dialog(session());
    QCOMPARE(dialog.testCount(), 2);
    // No temperature yet: nothing corrected, nothing passed.
    QVERIFY2(dialog.figuresText().contains(QStringLiteral("incomplete")), qPrintable(dialog.figuresText()));
    QVERIFY(dialog.figuresText().contains(QStringLiteral("1.00 GΩ")));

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
        ReportDialog dialog(session());
        dialog.assetEdit()->setText(QStringLiteral("Pump motor M3"));
        dialog.operatorEdit()->setText(QStringLiteral("J. Doe"));
        dialog.temperatureBox()->setValue(35.5);
        dialog.classBox()->setCurrentIndex(dialog.classBox()->findData(QStringLiteral("B")));
        dialog.windingBox()->setCurrentIndex(dialog.windingBox()->findData(QStringLiteral("pre1970")));
        dialog.ratedKvBox()->setValue(6.6);
    }
    QSettings settings(QString::fromLatin1(OptionKeys::FileName), QSettings::IniFormat);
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
    QVERIFY(file.read(5) == "%PDF-");
}

void TestReportDialog::sessionWithoutTest()
{
    QVector<QSharedPointer<DMMData>> idle{liveRecord(DMMData::dmIR, 0, false),
                                          liveRecord(DMMData::dmCAP, 0, true)};
    ReportDialog dialog(idle);
    QCOMPARE(dialog.testCount(), 0);
    QVERIFY(!dialog.saveButton()->isEnabled());
    QString error;
    QVERIFY(!dialog.savePdf(m_dir->filePath(QStringLiteral("none.pdf")), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestReportDialog)
#include "tst_report_dialog.moc"
