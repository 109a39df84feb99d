/*
 * Checks that a local file name reaches the desktop as a URL naming that same file, and that the
 * manual's path follows the language. From initTestCase() to cleanupTestCase() a recorder object
 * handles the "file" scheme in QDesktopServices, so opening a file ends as an entry in a list. The
 * tests share that list, and it is emptied before each of them. The manual tests compare path
 * strings and open nothing.
 */
#include "ShellOpen.h"
#include "UserManual.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QtTest>

// Stands in for the desktop: receives what would be opened.
class OpenRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

class TestExportShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void opensLocalFile_data();
    void opensLocalFile();
    void emptyNameOpensNothing();
    void manualPath_data();
    void manualPath();
    void manualBesideProgram();

private:
    OpenRecorder m_recorder;
};

void TestExportShell::initTestCase()
{
    // Qt calls the handler by its slot name, so OpenRecorder::open must stay a slot that takes a
    // QUrl.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "open");
}

void TestExportShell::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestExportShell::init()
{
    // QtTest runs this before every data row as well, and the check for exactly one URL relies on
    // it.
    m_recorder.urls.clear();
}

void TestExportShell::opensLocalFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "/tmp/data.csv";
    QTest::newRow("spaces") << "/home/op/User Manual/Lumetto.pdf";
    QTest::newRow("hash and percent") << "/tmp/run #3 50%20.csv";
    QTest::newRow("question mark") << "/tmp/what?.png";
    QTest::newRow("chinese folder") << QString::fromUtf8("/opt/orvanta/用户手册/Lumetto.pdf");
    QTest::newRow("leading dash") << "/tmp/-rf.csv";
}

void TestExportShell::opensLocalFile()
{
    QFETCH(QString, file);
    QVERIFY(ShellOpen::open(file));
    QCOMPARE(m_recorder.urls.size(), 1);
    const QUrl url = m_recorder.urls.first();
    QVERIFY(url.isLocalFile());
    // The very same file, not a name cut at '#' or '?', nor one with %xx decoded.
    QCOMPARE(url.toLocalFile(), file);
}

void TestExportShell::emptyNameOpensNothing()
{
    QVERIFY(!ShellOpen::open(QString()));
    QVERIFY(m_recorder.urls.isEmpty());
}

void TestExportShell::manualPath_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en_US") << "en_US"
                           << "/opt/orvanta/User Manual/Lumetto.pdf";
    QTest::newRow("zh_CN") << "zh_CN" << QString::fromUtf8("/opt/orvanta/用户手册/Lumetto.pdf");
    // The language is matched with its case: "zh_cn" gets the English folder, as an empty language
    // does.
    QTest::newRow("zh_cn is not zh_CN") << "zh_cn"
                                        << "/opt/orvanta/User Manual/Lumetto.pdf";
    QTest::newRow("no language") << ""
                                 << "/opt/orvanta/User Manual/Lumetto.pdf";
}

void TestExportShell::manualPath()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QCOMPARE(UserManual::path(QStringLiteral("/opt/orvanta"), language), expected);
}

void TestExportShell::manualBesideProgram()
{
    QCOMPARE(UserManual::path(QStringLiteral("en_US")),
             QCoreApplication::applicationDirPath() + QStringLiteral("/User Manual/Lumetto.pdf"));
}

// QDesktopServices belongs to Qt Gui, so this test does not use the guiless main.
QTEST_MAIN(TestExportShell)
#include "tst_export_shell.moc"
