/*
 * Saves one small plot under different file names and checks the return value and what is then on
 * disk. initTestCase() must fill the shared plot first, as the other tests only read it. The
 * failure tests expect false and no new file, and an existing file must survive a write that
 * breaks off.
 */
#include "ChartImage.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

class TestExportChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void save_data();
    void save();
    void unwritableFolder();
    void diskFullKeepsOldFile_data();
    void diskFullKeepsOldFile();

private:
    QTemporaryDir m_dir;
    // Never shown; its size comes from the resize() in initTestCase().
    QCustomPlot m_plot;
};

void TestExportChart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // save() expects images of exactly this many pixels.
    m_plot.resize(320, 240);
    QCPGraph *graph = m_plot.addGraph();
    for (int i = 0; i < 20; ++i)
        graph->addData(i, i * i);
    m_plot.rescaleAxes();
    m_plot.replot();
}

void TestExportChart::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QByteArray>("format"); // as the image reader names it; "pdf" for PDF

    QTest::newRow(".png") << "chart.png" << true << QByteArray("png");
    QTest::newRow(".PNG") << "upper.PNG" << true << QByteArray("png");
    QTest::newRow(".jpg") << "chart.jpg" << true << QByteArray("jpeg");
    QTest::newRow(".bmp") << "chart.bmp" << true << QByteArray("bmp");
    QTest::newRow(".pdf") << "chart.pdf" << true << QByteArray("pdf");
    // Without a known suffix there is no format to choose, so saving must fail and leave no file.
    QTest::newRow("no suffix") << "chart" << false << QByteArray();
    QTest::newRow("unknown suffix") << "chart.xyz" << false << QByteArray();
}

void TestExportChart::save()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);
    QFETCH(QByteArray, format);

    const QString fileName = m_dir.filePath(name);
    QCOMPARE(ChartImage::save(&m_plot, fileName), saved);
    if (!saved) {
        QVERIFY(!QFileInfo::exists(fileName));
        return;
    }
    if (format == "pdf") {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(5), QByteArray("%PDF-"));
        return;
    }
    QImageReader reader(fileName);
    // Judges the file by its bytes, so a PNG written under the name chart.jpg would be noticed.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(320, 240));
    // 96 dots per inch are 3779.5 dots per metre.
    QVERIFY2(qAbs(image.dotsPerMeterX() - 3779.5) <= 1.0,
             qPrintable(QString::number(image.dotsPerMeterX())));
    QVERIFY(qAbs(image.dotsPerMeterY() - 3779.5) <= 1.0);
}

void TestExportChart::unwritableFolder()
{
    QVERIFY(!ChartImage::save(&m_plot, m_dir.filePath(QStringLiteral("no/such/chart.png"))));
    // A null plot is refused with false, and no empty file may be left behind.
    QVERIFY(!ChartImage::save(nullptr, m_dir.filePath(QStringLiteral("null.png"))));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("null.png"))));
}

void TestExportChart::diskFullKeepsOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "chart.png";
    QTest::newRow("jpg") << "chart.jpg";
    QTest::newRow("bmp") << "chart.bmp";
    QTest::newRow("pdf") << "chart.pdf";
}

void TestExportChart::diskFullKeepsOldFile()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(name);
    // Written before the limit is set and compared byte for byte afterwards.
    const QByteArray previous(100, 'p');
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(previous), qint64(previous.size()));
    }

    // The inner block ends the limit before the checks, so it affects the save alone.
    bool saved = true;
    {
        // Every chart file is far larger than this.
        FileSizeLimit limit(512);
        if (!limit.active())
            QSKIP("cannot lower the file-size limit");
        saved = ChartImage::save(&m_plot, fileName);
    }
    QVERIFY(!saved);
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), previous);
    // Hidden files are listed too, so a temporary file left by the failed save would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// QCustomPlot is a widget and needs a full QApplication.
QTEST_MAIN(TestExportChart)
#include "tst_export_chart.moc"
